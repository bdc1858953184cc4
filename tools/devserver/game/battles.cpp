// PVE results (35) and the saved layout (39).
#include <algorithm>

#include "battle.pb.h"
#include "game/rule_support.h"

namespace devserver {

namespace {

// More towers than a board holds is not a layout.
constexpr int kMaxLayout = 256;

}  // namespace

// Records the stars, opens the next level, grants the drop and clears the battle's drops in one
// callback. The refusal returns false before the first write, so a rejected result changes no
// rows.
void PveSettlement(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const auto& req = As<wire::C2SPVESettlement>(request);
  const int custom = req.current_custom(), star = req.star();
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CPVESettlement>(36);
    out.set_current_custom(custom);
    Statement c(db, "SELECT custom FROM accounts WHERE id = ?");
    c.Bind(1, account).Step();
    const int open = static_cast<int>(c.Int(0));
    const int last = ctx.tables.LastCustom();
    // Both upper limits are needed: the account's open level may lie beyond the last level the
    // tables hold.
    if (custom < 1 || custom > open || custom > last || star < 1 || star > 3) {
      ctx.outcome = "level not open or stars out of range";
      out.set_success(false);
      return false;
    }
    // Stars never drop: the client stores what comes back.
    Statement old(db, "SELECT star FROM customs WHERE account_id = ? AND custom = ?");
    // A level without a row counts as 0 stars, so a first result stands as sent. With 3 stored and
    // 2 sent, 3 is kept.
    const int best = std::max(star, old.Bind(1, account).Bind(2, custom).Step() ? static_cast<int>(old.Int(0)) : 0);
    Statement keep(db, "INSERT OR REPLACE INTO customs (account_id, custom, star) VALUES (?,?,?)");
    keep.Bind(1, account).Bind(2, custom).Bind(3, best).Run();
    // Progress moves at most one level past the one played and never back. With 7 open and 50 the
    // last, winning 7 gives 8, replaying 3 gives max(7, 4) = 7, and winning 50 with 50 open stays
    // at 50.
    const int maxCustom = std::max(open, std::min(custom + 1, last));
    Statement up(db, "UPDATE accounts SET custom = ? WHERE id = ?");
    up.Bind(1, maxCustom).Bind(2, account).Run();
    Totals totals = LoadTotals(db, account), gained;
    GrantDrop(ctx, ctx.tables.SettlementDrop(custom), totals, gained);
    // Has to follow GrantDrop: whatever that call changes in `totals` is stored only here.
    SaveTotals(db, account, totals);
    // A new battle may drop again.
    Statement clear(db, "DELETE FROM drops WHERE account_id = ?");
    clear.Bind(1, account).Run();
    out.set_success(true);
    out.set_max_custom(maxCustom);
    out.set_star(best);
    SetTotalsAndGains(out, totals, gained);
    return true;
  });
}

// Replaces the whole saved layout. All checks come before the delete, so a refusal keeps the old
// layout, and an empty list that passes them clears it.
void KeepEmbattle(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const auto& req = As<wire::C2SKeepEmbattle>(request);
  auto& out = reply.Add<wire::S2CKeepEmbattle>(40);
  ctx.store.Write([&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    // Only fills in the reply; each caller must also return, or the layout would still be saved.
    auto refuse = [&](const std::string& why) {
      ctx.outcome = why;
      out.set_success(false);
      out.set_msg(why);
    };
    if (req.embattle_tower_size() > kMaxLayout) return refuse("too many towers");
    std::int64_t weight = 0;
    for (const wire::EmbattleTower& t : req.embattle_tower()) {
      Statement own(db, "SELECT level FROM towers WHERE account_id = ? AND tower_id = ?");
      // The weight comes from the tower's row at the level the account owns. A tower missing from
      // the account or from the tables at that level leaves a null row and is refused.
      const wire::TowerReference* row =
          own.Bind(1, account).Bind(2, t.tower_id()).Step() ? ctx.tables.Tower(t.tower_id(), static_cast<int>(own.Int(0)))
                                                           : nullptr;
      if (!row) return refuse("tower " + std::to_string(t.tower_id()) + " is not owned");
      // As the client counts: only towers with an index are on the board.
      if (t.tower_index() >= 0) weight += row->weight();
    }
    const auto* base = ctx.tables.BuildingLevel(kMainBase, LoadBuildings(db, account)[kMainBase].level);
    // The limit belongs to the main base's current level and may be reached exactly: with a limit
    // of 40, weights 15 and 25 pass, and one more is refused.
    if (!base || weight > base->tower_weight()) return refuse("the layout is heavier than the main base allows");
    Statement drop(db, "DELETE FROM embattle WHERE account_id = ?");
    drop.Bind(1, account).Run();
    // Numbers the rows from 0 in the order of the request, since the rows themselves carry no
    // other trace of it.
    int position = 0;
    for (const wire::EmbattleTower& t : req.embattle_tower()) {
      Statement add(db,
                    "INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y)"
                    " VALUES (?,?,?,?,?,?,?)");
      add.Bind(1, account).Bind(2, position++).Bind(3, t.tower_id()).Bind(4, t.tower_index()).Bind(5, t.direction());
      add.Bind(6, t.position_x()).Bind(7, t.position_y()).Run();
    }
    out.set_success(true);
  });
}

}  // namespace devserver
