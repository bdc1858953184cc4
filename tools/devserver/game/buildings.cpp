// Home-base building upgrades: level-up (23), refresh once due (21), speed-up for diamonds (45).
// Costs, durations and the level gates come from the condition row of (type, current level).
#include "game/rule_support.h"
#include "upgrade.pb.h"

namespace devserver {

namespace {

// Has to pass before a type from a request is used as an index into the loaded buildings.
bool KnownType(int type) { return type >= kMainBase && type <= kMonsterTower; }

// The upgrade row of the building's level, when a next level exists at all.
const wire::ConditionReference* UpgradeRow(const Tables& tables, int type, int level) {
  // The row belongs to the level being left: going from 4 to 5 uses the row of level 4, but only
  // if level 5 exists. At the top level the result is null even if that level has a row.
  if (!tables.HasBuildingLevel(type, level + 1)) return nullptr;
  return tables.Upgrade(type, level);
}

}  // namespace

// Completes an upgrade whose time has come. Repeating the request is harmless, because the first
// success clears the running mark and the level is not raised again. A known building gets a
// success reply even while its upgrade runs; level and mark tell the difference.
void RefreshBuilding(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int type = As<wire::C2SRefreshBuilding>(request).condition_type();
  auto& out = reply.Add<wire::S2CRefreshBuilding>(22);
  out.set_condition_type(type);
  if (!KnownType(type)) {
    ctx.outcome = "no such building";
    out.set_success(false);
    return;
  }
  ctx.store.Write([&](sqlite3* db) {
    Building b = LoadBuildings(db, ctx.session->accountId)[type];
    // The tolerance lets a request arrive slightly early: with a finish at 10,000 ms and a
    // tolerance of 500, it counts as due from 9,500 on.
    if (b.markup && ctx.nowMs + ctx.settings.refreshToleranceMs >= b.finishMs) {
      b.level += 1;
      b.markup = false;
      SaveBuilding(db, ctx.session->accountId, type, b);
    } else if (b.markup) {
      ctx.outcome = "still running";
    }
    out.set_success(true);
    out.set_level(b.level);
    out.set_markup(b.markup);
  });
}

// Starts an upgrade: checks the state and the gates, takes the payment and sets the finish time.
// The level itself stays as it is until RefreshBuilding or BuildingSpeedup raises it.
void LevelupBuilding(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int type = As<wire::C2SLevelupBuilding>(request).condition_type();
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CLevelupBuilding>(24);
    out.set_condition_type(type);
    Totals totals = LoadTotals(db, account);
    // Takes a plain number because the results of MissingGate and Pay are passed on directly as
    // the reply's error code.
    auto refuse = [&](int code, const char* why) {
      out.set_error_code(static_cast<wire::S2CLevelupBuilding::ErrorCode>(code));
      ctx.outcome = why;
      return false;
    };
    if (!KnownType(type)) return refuse(2, "no such building");
    const Buildings buildings = LoadBuildings(db, account);
    const Building& b = buildings[type];
    // Filled in before the remaining checks, so a refusal such as "already running" still carries
    // the current level and finish time.
    out.set_level(b.level);
    out.set_markup(b.markup);
    out.set_time_stamp(b.finishMs);
    // Stops a second request from paying again and restarting the timer.
    if (b.markup) return refuse(3, "upgrade already running");
    const wire::ConditionReference* row = UpgradeRow(ctx.tables, type, b.level);
    if (!row) return refuse(13, "level full");
    if (const int gate = MissingGate(*row, buildings)) return refuse(gate, "building level too low");
    // Zero means paid. Totals are saved only after this, so a refused payment leaves the stored
    // amounts untouched.
    if (const int short_ = Pay(ctx, *row, totals)) return refuse(short_, "not enough to pay");
    SaveTotals(db, account, totals);
    // Same level, now marked as running. Started at 1,000,000 ms with a duration of 60,000, it
    // finishes at 1,060,000.
    const Building running{b.level, true, ctx.nowMs + DurationMs(ctx, row->time())};
    SaveBuilding(db, account, type, running);
    out.set_error_code(wire::S2CLevelupBuilding::OK);
    out.set_diamond(Int32(totals.diamond));
    out.set_gold(Int32(totals.gold));
    out.set_food(Int32(totals.food));
    out.set_wood(Int32(totals.wood));
    out.set_markup(true);
    out.set_time_stamp(running.finishMs);
    return true;
  });
}

// Ends a running upgrade at once for diamonds. Payment and new level are saved in the same
// callback, and the reply lists the state of all five buildings.
void BuildingSpeedup(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int type = As<wire::C2SBuildingSpeedup>(request).condition_type();
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CBuildingSpeedup>(46);
    out.set_condition_type(type);
    Totals totals = LoadTotals(db, account);
    Buildings buildings = LoadBuildings(db, account);
    // Reads `totals` and `buildings` by reference, so it can run twice: first so that refusals
    // carry the current state, then again after the change to send the new one.
    auto fill = [&] {
      out.set_diamond(Int32(totals.diamond));
      out.set_main_base_level(buildings[kMainBase].level);
      out.set_main_base_level_markup(buildings[kMainBase].markup);
      out.set_gold_base_level(buildings[kGoldBase].level);
      out.set_gold_base_level_markup(buildings[kGoldBase].markup);
      out.set_food_base_level(buildings[kFoodBase].level);
      out.set_food_base_level_markup(buildings[kFoodBase].markup);
      out.set_wood_base_level(buildings[kWoodBase].level);
      out.set_wood_base_level_markup(buildings[kWoodBase].markup);
      out.set_monster_tower_level(buildings[kMonsterTower].level);
      out.set_monster_tower_level_markup(buildings[kMonsterTower].markup);
    };
    fill();
    auto refuse = [&](wire::S2CBuildingSpeedup::ErrorCode code, const char* why) {
      out.set_error_code(code);
      ctx.outcome = why;
      return false;
    };
    if (!KnownType(type)) return refuse(wire::S2CBuildingSpeedup::DatabaseError, "no such building");
    // A reference, not a copy: the changes below must reach `buildings` for the second fill() to
    // show them.
    Building& b = buildings[type];
    // Asked only when nothing runs, to tell a building at its top level from one that simply has
    // no upgrade started.
    if (!b.markup && !UpgradeRow(ctx.tables, type, b.level)) return refuse(wire::S2CBuildingSpeedup::LevelFull, "level full");
    if (!b.markup) return refuse(wire::S2CBuildingSpeedup::NotLevelupTask, "no upgrade running");
    // Priced by the time left, which is zero or negative once the upgrade is already due.
    const std::int64_t price = SpeedupPrice(b.finishMs - ctx.nowMs);
    if (totals.diamond < price) return refuse(wire::S2CBuildingSpeedup::DiamondNotEnough, "not enough diamonds");
    totals.diamond -= price;
    SaveTotals(db, account, totals);
    b.level += 1;
    b.markup = false;
    SaveBuilding(db, account, type, b);
    out.set_error_code(wire::S2CBuildingSpeedup::OK);
    fill();
    return true;
  });
}

}  // namespace devserver
