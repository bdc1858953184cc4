// Tower upgrades: level-up (19), refresh once due (17), speed-up for diamonds (47). The level
// stays the current one while an upgrade runs: every client timer reads the row of that level.
#include "game/rule_support.h"
#include "upgrade.pb.h"

namespace devserver {

namespace {

// One row of the towers table. finishMs counts only while markup is true; finishing an upgrade
// leaves the old time in place.
struct TowerState {
  int level = 0;
  bool markup = false;
  std::int64_t finishMs = 0;
};

std::optional<TowerState> LoadTower(sqlite3* db, std::int64_t account, int towerId) {
  Statement s(db, "SELECT level, markup, finish_ms FROM towers WHERE account_id = ? AND tower_id = ?");
  if (!s.Bind(1, account).Bind(2, towerId).Step()) return std::nullopt;
  return TowerState{static_cast<int>(s.Int(0)), s.Int(1) != 0, s.Int(2)};
}

// Only updates: without an existing row it changes nothing, so callers load the tower first.
void SaveTower(sqlite3* db, std::int64_t account, int towerId, const TowerState& t) {
  Statement s(db, "UPDATE towers SET level = ?, markup = ?, finish_ms = ? WHERE account_id = ? AND tower_id = ?");
  s.Bind(1, t.level).Bind(2, t.markup ? 1 : 0).Bind(3, t.finishMs).Bind(4, account).Bind(5, towerId).Run();
}

}  // namespace

// Ends an upgrade whose time has come and reports the tower's state. A repeated call after the end
// finds markup false, changes nothing and gives the same level, so the level cannot rise twice for
// one upgrade.
void RefreshTower(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int towerId = As<wire::C2SRefreshTower>(request).tower_id();
  auto& out = reply.Add<wire::S2CRefreshTower>(18);
  out.set_tower_id(towerId);
  ctx.store.Write([&](sqlite3* db) {
    std::optional<TowerState> t = LoadTower(db, ctx.session->accountId, towerId);
    if (!t) {
      ctx.outcome = "no such tower";
      out.set_success(false);
      return;
    }
    // The tolerance lets a slightly early refresh succeed: with finishMs 10000 and a tolerance of
    // 500, a refresh from 9500 on completes the upgrade.
    if (t->markup && ctx.nowMs + ctx.settings.refreshToleranceMs >= t->finishMs) {
      t->level += 1;
      t->markup = false;
      SaveTower(db, ctx.session->accountId, towerId, *t);
    } else if (t->markup) {
      ctx.outcome = "still running";
    }
    // Early: still running, and the reply's server time lets the client's timer wait for the end.
    out.set_success(true);
    out.set_tower_level(t->level);
    out.set_tower_level_markup(t->markup);
  });
}

// Pays for and starts an upgrade. Each refusal returns false before anything is saved here; totals
// is a local copy, so what Pay takes counts only once SaveTotals runs. The level itself is raised
// later, by RefreshTower or TowerSpeedup.
void LevelupTower(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int towerId = As<wire::C2SLevelupTower>(request).tower_id();
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CLevelupTower>(20);
    out.set_tower_id(towerId);
    Totals totals = LoadTotals(db, account);
    auto refuse = [&](int code, const char* why) {
      out.set_error_code(static_cast<wire::S2CLevelupTower::ErrorCode>(code));
      ctx.outcome = why;
      return false;
    };
    const std::optional<TowerState> t = LoadTower(db, account, towerId);
    // The row of the current level gives price and duration, the next level's row gives the
    // building requirement: going from 3 to 4 pays by row 3 and is gated by row 4.
    const wire::TowerReference* row = t ? ctx.tables.Tower(towerId, t->level) : nullptr;
    if (!row) return refuse(2, "no such tower");
    // Set before the remaining checks, so that a refusal also carries the tower's current state.
    out.set_tower_level(t->level);
    out.set_tower_level_markup(t->markup);
    out.set_tower_level_time_stamp(t->finishMs);
    if (t->markup) return refuse(3, "upgrade already running");
    const wire::TowerReference* next = ctx.tables.Tower(towerId, t->level + 1);
    if (!next) return refuse(13, "level full");
    // MissingGate and Pay return 0 to let the upgrade go on, otherwise a number used directly as
    // the reply's error code.
    if (const int gate = MissingGate(*next, LoadBuildings(db, account))) return refuse(gate, "building level too low");
    if (const int short_ = Pay(ctx, *row, totals)) return refuse(short_, "not enough to pay");
    SaveTotals(db, account, totals);
    const TowerState running{t->level, true, ctx.nowMs + DurationMs(ctx, row->time())};
    SaveTower(db, account, towerId, running);
    out.set_error_code(wire::S2CLevelupTower::OK);
    out.set_diamond(Int32(totals.diamond));
    out.set_gold(Int32(totals.gold));
    out.set_food(Int32(totals.food));
    out.set_wood(Int32(totals.wood));
    out.set_tower_level_markup(true);
    out.set_tower_level_time_stamp(running.finishMs);
    return true;
  });
}

// Buys off the remaining time of a running upgrade and completes it in the same step, with no
// refresh needed.
void TowerSpeedup(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int towerId = As<wire::C2STowerSpeedup>(request).tower_id();
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CTowerSpeedup>(48);
    out.set_tower_id(towerId);
    Totals totals = LoadTotals(db, account);
    out.set_diamond(Int32(totals.diamond));
    auto refuse = [&](wire::S2CTowerSpeedup::ErrorCode code, const char* why) {
      out.set_error_code(code);
      ctx.outcome = why;
      return false;
    };
    std::optional<TowerState> t = LoadTower(db, account, towerId);
    if (!t) return refuse(wire::S2CTowerSpeedup::DatabaseError, "no such tower");
    out.set_tower_level(t->level);
    out.set_tower_level_markup(t->markup);
    // The top level is tested first: a tower there has no upgrade running either, and would
    // otherwise be reported with the error below.
    if (!t->markup && !ctx.tables.Tower(towerId, t->level + 1)) return refuse(wire::S2CTowerSpeedup::LevelFull, "level full");
    if (!t->markup) return refuse(wire::S2CTowerSpeedup::NotLevelupTask, "no upgrade running");
    // Priced by the time left, for example 10000 - 4000 = 6000 ms; the difference is zero or
    // negative when the upgrade is due but not yet refreshed.
    const std::int64_t price = SpeedupPrice(t->finishMs - ctx.nowMs);
    if (totals.diamond < price) return refuse(wire::S2CTowerSpeedup::DiamondNotEnough, "not enough diamonds");
    totals.diamond -= price;
    SaveTotals(db, account, totals);
    t->level += 1;
    t->markup = false;
    SaveTower(db, account, towerId, *t);
    out.set_error_code(wire::S2CTowerSpeedup::OK);
    out.set_diamond(Int32(totals.diamond));
    out.set_tower_level(t->level);
    out.set_tower_level_markup(false);
    return true;
  });
}

}  // namespace devserver
