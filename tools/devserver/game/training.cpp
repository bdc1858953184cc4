// Training the PVP monsters: train (29), refresh (27), speed-up (49). One queue per kind; the
// next unit starts where the last ended. `train_count` counts the unit in training too.
#include "game/rule_support.h"
#include "monster.pb.h"

namespace devserver {

namespace {

// The unit's time as the client computes it (ms), and as this server runs it.
std::int64_t ShownMs(const wire::ConditionReference& row) { return static_cast<std::int64_t>(row.time()) * 1000; }

// Moves one kind's queue up to `nowMs` in memory, turning each finished unit into an owned one.
// Several units can finish in one call, so nothing has to run between requests. A kind with no
// training row is left as it is.
void Advance(const RequestContext& ctx, MonsterState& m, std::int64_t nowMs) {
  const wire::ConditionReference* row = ctx.tables.Training(m.id);
  if (!row) return;
  // `shown` decides when a unit ends, because the stamp is kept in the client's terms, while
  // `runs` is the spacing between two ends. TrainMonster shifts the first stamp so that the two
  // fit together.
  const std::int64_t shown = ShownMs(*row), runs = DurationMs(ctx, row->time());
  while (m.markup && m.trainCount > 0 && nowMs >= m.startMs + shown) {
    m.count += 1;
    m.trainCount -= 1;
    // Moves on from the old stamp, not from `nowMs`, so a late request loses no training time.
    // With shown 60000 and runs 6000, units ending at 5999 and 11999 are both counted by one call
    // at 12000.
    m.startMs += runs;
  }
  // An emptied queue must drop `markup`, since TrainMonster sets a new stamp only for a kind
  // without it.
  if (m.trainCount <= 0) {
    m.trainCount = 0;
    m.markup = false;
  }
}

}  // namespace

std::vector<MonsterState> LoadMonsters(sqlite3* db, std::int64_t account) {
  std::vector<MonsterState> out;
  Statement s(db,
              "SELECT monster_id, count, train_count, markup, train_start_ms FROM monsters WHERE account_id = ?"
              " ORDER BY monster_id");
  s.Bind(1, account);
  while (s.Step()) out.push_back({static_cast<int>(s.Int(0)), s.Int(1), s.Int(2), s.Int(3) != 0, s.Int(4)});
  return out;
}

// Updates an existing row only: for a kind the account has no row for, nothing is written.
void SaveMonster(sqlite3* db, std::int64_t account, const MonsterState& m) {
  Statement s(db,
              "UPDATE monsters SET count = ?, train_count = ?, markup = ?, train_start_ms = ?"
              " WHERE account_id = ? AND monster_id = ?");
  s.Bind(1, m.count).Bind(2, m.trainCount).Bind(3, m.markup ? 1 : 0).Bind(4, m.startMs).Bind(5, account);
  s.Bind(6, m.id).Run();
}

// Gives the state as of `nowMs` without storing it; the caller must pass the result to
// SaveMonsters to keep it. A caller that leaves before that loses nothing, as the next one works
// out the same progress from the old stamps.
std::vector<MonsterState> AdvanceTraining(const RequestContext& ctx, sqlite3* db, std::int64_t account,
                                          std::int64_t nowMs) {
  std::vector<MonsterState> all = LoadMonsters(db, account);
  for (MonsterState& m : all) Advance(ctx, m, nowMs);
  return all;
}

// Reads the rows again and writes only the kinds that differ, so a caller can pass the whole list
// after changing one.
void SaveMonsters(sqlite3* db, std::int64_t account, const std::vector<MonsterState>& all) {
  const std::vector<MonsterState> stored = LoadMonsters(db, account);
  for (const MonsterState& m : all) {
    for (const MonsterState& s : stored) {
      if (s.id != m.id) continue;
      if (s.count != m.count || s.trainCount != m.trainCount || s.markup != m.markup || s.startMs != m.startMs)
        SaveMonster(db, account, m);
    }
  }
}

void Fill(wire::Monster* out, const MonsterState& m) {
  out->set_monster_id(m.id);
  out->set_monster_count(Int32(m.count));
  out->set_monster_train_count(Int32(m.trainCount));
  out->set_monster_train_markup(m.markup);
  out->set_monster_train_time_stamp(m.startMs);
}

void RefreshMonster(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int monsterId = As<wire::C2SRefreshMonster>(request).monster_id();
  auto& out = reply.Add<wire::S2CRefreshMonster>(28);
  out.set_monster_id(monsterId);
  ctx.store.Write([&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    // The kind asked for may finish within the tolerance; the others by the clock.
    SaveMonsters(db, account, AdvanceTraining(ctx, db, account, ctx.nowMs));
    for (MonsterState m : LoadMonsters(db, account)) {
      if (m.id != monsterId) continue;
      const MonsterState before = m;
      // A second pass for this kind alone, on top of the progress just saved. With a tolerance of
      // 500 ms, a unit due in 300 ms is counted now.
      Advance(ctx, m, ctx.nowMs + ctx.settings.refreshToleranceMs);
      if (m.count != before.count) SaveMonster(db, account, m);
      if (m.markup) ctx.outcome = "still training";
      out.set_success(true);
      out.set_monster_count(Int32(m.count));
      out.set_monster_train_count(Int32(m.trainCount));
      out.set_monster_train_markup(m.markup);
      out.set_monster_train_time_stamp(m.startMs);
      return;
    }
    ctx.outcome = "no such monster";
    out.set_success(false);
  });
}

void TrainMonster(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const auto& req = As<wire::C2STrainMonster>(request);
  const int monsterId = req.monster_id();
  // The client orders one unit at a time; an absent count means one.
  const std::int64_t n = req.has_monster_train_count() ? req.monster_train_count() : 1;
  // Not guarded against repeats: the same order twice is two units, each paid for.
  ctx.store.Write([&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CTrainMonster>(30);
    out.set_monster_id(monsterId);
    Totals totals = LoadTotals(db, account);
    // Returning its result leaves the whole order, so no refusal below reaches SaveTotals or
    // SaveMonsters.
    auto refuse = [&](int code, const char* why) {
      out.set_error_code(static_cast<wire::S2CTrainMonster::ErrorCode>(code));
      ctx.outcome = why;
      return false;
    };
    std::vector<MonsterState> all = AdvanceTraining(ctx, db, account, ctx.nowMs);
    // `kind` points into `all`, so the vector must not grow or be reordered while it is in use.
    // What is changed through it is what SaveMonsters later stores.
    MonsterState* kind = nullptr;
    for (MonsterState& m : all)
      if (m.id == monsterId) kind = &m;
    const wire::ConditionReference* row = ctx.tables.Training(monsterId);
    const wire::PVPMonsterReference* monster = ctx.tables.PvpMonster(monsterId);
    if (!kind || !row || !monster || n < 1 || n > 1000) return refuse(2, "no such monster or a bad count");
    // Filled before the remaining checks, so a refusal from here on still carries the current
    // queue.
    out.set_monster_count(Int32(kind->count));
    out.set_monster_train_count(Int32(kind->trainCount));
    out.set_monster_train_markup(kind->markup);
    out.set_monster_train_time_stamp(kind->startMs);
    const Buildings buildings = LoadBuildings(db, account);
    if (const int gate = MissingGate(*row, buildings)) return refuse(gate, "building level too low");
    // A maximum of 0 or less means no limit. With a maximum of 5 and 4 queued, one more passes and
    // two are refused.
    if (row->train_monster_max_count() > 0 && kind->trainCount + n > row->train_monster_max_count())
      return refuse(3, "the queue of this kind is full");
    // Queued units weigh as much as finished ones, so a unit that finishes adds no weight.
    // Ordering 2 of weight 3, with 4 owned and 1 queued of that kind, gives 6 + 15 = 21, plus the
    // other kinds.
    std::int64_t weight = monster->weight() * n;
    for (const MonsterState& m : all)
      if (const auto* r = ctx.tables.PvpMonster(m.id)) weight += r->weight() * (m.count + m.trainCount);
    const auto* tower = ctx.tables.BuildingLevel(kMonsterTower, buildings[kMonsterTower].level);
    if (!tower || weight > tower->monster_weight()) return refuse(13, "monster tower full");
    // Comes after the other checks, so nothing can refuse the order once it is paid.
    if (const int short_ = Pay(ctx, *row, totals, n)) return refuse(short_, "not enough to pay");
    SaveTotals(db, account, totals);
    kind->trainCount += n;
    // A running queue keeps its stamp, or the unit in training would start over. For an idle one,
    // a shown time of 60000 and a real one of 6000 give now - 54001, which Advance sees ending at
    // now + 5999.
    if (!kind->markup) {
      kind->markup = true;
      // A stamp equal to the reply's server time reads as finished on the client; start 1 ms back.
      kind->startMs = ctx.nowMs + DurationMs(ctx, row->time()) - ShownMs(*row) - 1;
    }
    SaveMonsters(db, account, all);
    out.set_error_code(wire::S2CTrainMonster::OK);
    out.set_diamond(Int32(totals.diamond));
    out.set_gold(Int32(totals.gold));
    out.set_food(Int32(totals.food));
    out.set_wood(Int32(totals.wood));
    out.set_monster_train_count(Int32(kind->trainCount));
    out.set_monster_train_markup(true);
    out.set_monster_train_time_stamp(kind->startMs);
    return true;
  });
}

void MonsterSpeedup(RequestContext& ctx, const google::protobuf::Message&, Reply& reply) {
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CMonsterSpeedup>(50);
    Totals totals = LoadTotals(db, account);
    out.set_diamond(Int32(totals.diamond));
    std::vector<MonsterState> all = AdvanceTraining(ctx, db, account, ctx.nowMs);
    std::int64_t price = 0;
    bool any = false;
    for (const MonsterState& m : all) {
      const wire::ConditionReference* row = ctx.tables.Training(m.id);
      if (!m.markup || !row) continue;
      any = true;
      // Prices what is left of this kind's whole queue in the client's time: 3 units of 60000 ms,
      // stamped 1 ms ago, leave 179999 ms. Each kind is priced by itself and the prices are added.
      price += SpeedupPrice(m.startMs + ShownMs(*row) * m.trainCount - ctx.nowMs);
    }
    if (!any) {
      out.set_error_code(wire::S2CMonsterSpeedup::NotTrainMonsterTask);
      ctx.outcome = "no training running";
      return false;
    }
    if (totals.diamond < price) {
      out.set_error_code(wire::S2CMonsterSpeedup::DiamondNotEnough);
      ctx.outcome = "not enough diamonds";
      return false;
    }
    totals.diamond -= price;
    SaveTotals(db, account, totals);
    for (MonsterState& m : all) {
      // The same condition as in the pricing loop, so exactly the kinds paid for are finished.
      if (!m.markup || !ctx.tables.Training(m.id)) continue;
      m.count += m.trainCount;
      m.trainCount = 0;
      m.markup = false;
      Fill(out.add_monster(), m);
    }
    SaveMonsters(db, account, all);
    out.set_error_code(wire::S2CMonsterSpeedup::OK);
    out.set_diamond(Int32(totals.diamond));
    return true;
  });
}

}  // namespace devserver
