// PVP: matching (41) against another account's saved layout, and the result (37), checked against
// the pending match, which moves the loot, trophies, ranking and stock and logs the attack (44).
#include <algorithm>
#include <set>

#include "battle.pb.h"
#include "game/messages.h"
#include "game/pushes.h"
#include "game/rule_support.h"

namespace devserver {

namespace {

// One pending match. The three amounts are ceilings fixed when the match was made; settlement
// takes less if the opponent has less by then.
struct Match {
  std::int64_t opponent = 0, token = 0, gold = 0, food = 0, wood = 0;
};

// Empty when the account has no match waiting. Matching needs the old token to choose a larger
// one, and PvpSettlement needs the whole row to check the claim and bound the loot.
std::optional<Match> PendingMatch(sqlite3* db, std::int64_t account) {
  Statement s(db, "SELECT opponent_id, token, add_gold, add_food, add_wood FROM matches WHERE account_id = ?");
  if (!s.Bind(1, account).Step()) return std::nullopt;
  return Match{s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4)};
}

// An unknown id gives an empty string instead of an error.
std::string AccountName(sqlite3* db, std::int64_t account) {
  Statement s(db, "SELECT name FROM accounts WHERE id = ?");
  return s.Bind(1, account).Step() ? s.Text(0) : std::string();
}

// Read in position order, for the board shown at matching and again for the attack record.
std::vector<wire::EmbattleTower> Layout(sqlite3* db, std::int64_t account) {
  std::vector<wire::EmbattleTower> out;
  Statement e(db, "SELECT tower_id, tower_index, direction, x, y FROM embattle WHERE account_id = ? ORDER BY position");
  e.Bind(1, account);
  while (e.Step()) {
    wire::EmbattleTower t;
    t.set_tower_id(static_cast<int>(e.Int(0)));
    t.set_tower_index(static_cast<int>(e.Int(1)));
    t.set_direction(static_cast<int>(e.Int(2)));
    t.set_position_x(static_cast<int>(e.Int(3)));
    t.set_position_y(static_cast<int>(e.Int(4)));
    out.push_back(t);
  }
  return out;
}

// One entry per tower kind of the layout, at the owner's level: the board looks each up by id.
std::vector<wire::ChallengedTower> LayoutTowers(sqlite3* db, std::int64_t account,
                                                const std::vector<wire::EmbattleTower>& layout) {
  // The set removes duplicates and sorts: a layout with towers 5, 2, 5 gives one entry for 2 and
  // one for 5.
  std::set<int> ids;
  for (const auto& t : layout) ids.insert(t.tower_id());
  std::vector<wire::ChallengedTower> out;
  for (int id : ids) {
    Statement s(db, "SELECT level FROM towers WHERE account_id = ? AND tower_id = ?");
    wire::ChallengedTower t;
    t.set_tower_id(id);
    // A placed tower without a row in towers counts as level 1.
    t.set_tower_level(s.Bind(1, account).Bind(2, id).Step() ? static_cast<int>(s.Int(0)) : 1);
    out.push_back(t);
  }
  return out;
}

// What a victory may take of one resource: a share of the stock above the base's protected part.
std::int64_t Loot(const RequestContext& ctx, std::int64_t stock, int baseType, int baseLevel) {
  // Worked example: stock 1000, protect rate 40 and lootPercent 50 leave 1000 * 60 / 100 = 600
  // unprotected, of which 300 may be taken. Without a table row for the level the rate stays 0, so
  // the whole stock counts as unprotected.
  const auto* row = ctx.tables.BuildingLevel(baseType, baseLevel);
  double rate = 0;
  if (row) rate = baseType == kGoldBase ? row->gold_protect_rate() : baseType == kFoodBase ? row->food_protect_rate()
                                                                                          : row->wood_protect_rate();
  // A rate outside 0 to 100 would make the unprotected part negative or larger than the stock.
  rate = std::clamp(rate, 0.0, 100.0);
  const auto unprotected = static_cast<std::int64_t>(static_cast<double>(std::max<std::int64_t>(stock, 0)) * (100.0 - rate) / 100.0);
  return unprotected * ctx.settings.lootPercent / 100;
}

}  // namespace

// Charges the match fee, draws a random opponent, fixes the possible loot and stores the match for
// PvpSettlement. Each refusal returns false before anything is written, and Guarded then keeps no
// reply, so the same request is judged afresh next time.
void Matching(RequestContext& ctx, const google::protobuf::Message&, Reply& reply) {
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CMatching>(42);
    Totals totals = LoadTotals(db, account);
    // The fee is subtracted further down from this same copy of the totals, so this check is what
    // keeps the balance from going below zero.
    if (totals.gold < ctx.settings.matchGold) {
      out.set_error_code(wire::S2CMatching::GoldNotEnough);
      ctx.outcome = "not enough gold to match";
      return false;
    }
    std::vector<std::int64_t> candidates;
    // DISTINCT gives each account one place in the draw however many towers it has set up. The
    // candidate list must not be empty when the modulo below runs, hence the check in between.
    Statement c(db, "SELECT DISTINCT account_id FROM embattle WHERE account_id <> ? ORDER BY account_id");
    c.Bind(1, account);
    while (c.Step()) candidates.push_back(c.Int(0));
    if (candidates.empty()) {
      out.set_error_code(wire::S2CMatching::MatchingFail);
      ctx.outcome = "no opponent with a layout";
      return false;
    }
    const std::int64_t opponent = candidates[ctx.random() % candidates.size()];
    const Buildings b = LoadBuildings(db, opponent);
    const Totals stock = LoadTotals(db, opponent);
    Match m;
    m.opponent = opponent;
    // Computed from the opponent's stock at this moment and stored with the match, so the client
    // is shown the same ceilings that settlement later applies.
    m.gold = Loot(ctx, stock.gold, kGoldBase, b[kGoldBase].level);
    m.food = Loot(ctx, stock.food, kFoodBase, b[kFoodBase].level);
    m.wood = Loot(ctx, stock.wood, kWoodBase, b[kWoodBase].level);
    // The token is the match's time, made unique per account.
    const std::optional<Match> before = PendingMatch(db, account);
    // If the clock reads 5000 and the earlier match already has token 5000, the new one gets 5001.
    // A result that still names the earlier match then fails the token comparison in
    // PvpSettlement.
    m.token = std::max(ctx.nowMs, before ? before->token + 1 : 0);
    Statement keep(db,
                   "INSERT OR REPLACE INTO matches (account_id, opponent_id, token, add_gold, add_food, add_wood)"
                   " VALUES (?,?,?,?,?,?)");
    keep.Bind(1, account).Bind(2, opponent).Bind(3, m.token).Bind(4, m.gold).Bind(5, m.food).Bind(6, m.wood).Run();
    // The fee is due for the match itself and does not come back after a defeat. The opponent is
    // never the account itself, so saving these totals cannot overwrite the stock read above.
    totals.gold -= ctx.settings.matchGold;
    SaveTotals(db, account, totals);
    out.set_error_code(wire::S2CMatching::OK);
    out.set_main_base_level(b[kMainBase].level);
    out.set_gold_base_level(b[kGoldBase].level);
    out.set_food_base_level(b[kFoodBase].level);
    out.set_wood_base_level(b[kWoodBase].level);
    out.set_monster_tower_level(b[kMonsterTower].level);
    out.set_add_gold(Int32(m.gold));
    out.set_add_food(Int32(m.food));
    out.set_add_wood(Int32(m.wood));
    const std::vector<wire::EmbattleTower> layout = Layout(db, opponent);
    for (const auto& t : LayoutTowers(db, opponent, layout)) *out.add_challenged_tower() = t;
    for (const auto& t : layout) *out.add_embattle_tower() = t;
    out.set_challenged_account(AccountName(db, opponent));
    // The client has to send this value back as time_stamp, together with the opponent's name, to
    // settle the match.
    out.set_time_stamp(m.token);
    return true;
  });
}

// Settles the pending match in one pass: losses, loot, trophies, ranking, log entry, then removal
// of the match. Defeats take the same path, but skip the loot and leave gained at zero.
void PvpSettlement(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const auto& req = As<wire::C2SPVPSettlement>(request);
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CPVPSettlement>(38);
    const std::optional<Match> m = PendingMatch(db, account);
    // The test for a missing match must stay first, since the other two read through m. Token and
    // opponent name both have to fit the stored row.
    if (!m || m->token != req.time_stamp() || AccountName(db, m->opponent) != req.challenged_account()) {
      ctx.outcome = "no such pending match";
      out.set_success(false);
      return false;
    }
    const bool victory = req.is_victory();
    // Stock: what trained by now, less the monsters that died.
    std::vector<MonsterState> monsters = AdvanceTraining(ctx, db, account, ctx.nowMs);
    wire::Challenged entry;
    // Losses are limited to what is in stock, and the count shrinks as reports are applied. With 5
    // in stock, two reports of 3 and 4 for the same monster remove 3 and then 2. Monsters the
    // account does not have match nothing and are left out of the record.
    for (const wire::DeadMonster& d : req.dead_monster()) {
      for (MonsterState& s : monsters) {
        // A negative count would pass through the minimum below and add monsters instead of
        // removing them.
        if (s.id != d.monster_id() || d.monster_count() <= 0) continue;
        const std::int64_t dead = std::min<std::int64_t>(s.count, d.monster_count());
        s.count -= dead;
        auto* c = entry.add_challenge_monster();
        c->set_monster_id(s.id);
        c->set_monster_count(Int32(dead));
      }
    }
    // Saved whatever the outcome, because training has been advanced and monsters die in defeats
    // too.
    SaveMonsters(db, account, monsters);
    Totals mine = LoadTotals(db, account), theirs = LoadTotals(db, m->opponent), gained;
    if (victory) {
      // The opponent may have spent resources since the match was made. With a ceiling of 300 and
      // 120 left, 120 is taken, so the opponent's stock does not go negative.
      gained.gold = std::min(m->gold, std::max<std::int64_t>(theirs.gold, 0));
      gained.food = std::min(m->food, std::max<std::int64_t>(theirs.food, 0));
      gained.wood = std::min(m->wood, std::max<std::int64_t>(theirs.wood, 0));
      theirs.gold -= gained.gold, theirs.food -= gained.food, theirs.wood -= gained.wood;
      Grant(mine, kGold, gained.gold), Grant(mine, kFood, gained.food), Grant(mine, kWood, gained.wood);
      // SaveTotals writes all six balances of an account, so both sides are saved only after every
      // change to them is done.
      SaveTotals(db, account, mine);
      SaveTotals(db, m->opponent, theirs);
    }
    // Trophies: the winner gains the stake, the loser loses it (never below 0). A victory's stake
    // is trophy-win, a defeat's half of it.
    const std::int64_t stake = victory ? ctx.settings.trophyWin : ctx.settings.trophyWin / 2;
    // The halved stake of a defeat is rounded down: with trophyWin 25 a victory moves 25 trophies
    // and a defeat 12.
    const std::int64_t loser = victory ? m->opponent : account, winner = victory ? account : m->opponent;
    // A loser with 10 trophies and a stake of 30 ends at 0, while the winner still gains the full
    // 30.
    Statement lose(db, "UPDATE accounts SET trophy = MAX(0, trophy - ?) WHERE id = ?");
    lose.Bind(1, stake).Bind(2, loser).Run();
    Statement win(db, "UPDATE accounts SET trophy = trophy + ? WHERE id = ?");
    win.Bind(1, stake).Bind(2, winner).Run();
    // Ranks every account anew, so it has to follow both trophy updates. Equal trophies share a
    // rank and the next one is skipped: 50, 40, 40, 10 become ranks 1, 2, 2, 4.
    ExecScript(db, "UPDATE accounts SET ranking = 1 + (SELECT COUNT(*) FROM accounts b WHERE b.trophy > accounts.trophy)");
    // Both players' logs show the attack.
    const std::vector<wire::EmbattleTower> layout = Layout(db, m->opponent);
    // The record holds its own copy of names, towers and layout, so later changes to the
    // defender's layout do not alter what the log shows.
    entry.set_challenge_account(ctx.session->account);
    entry.set_challenged_account(req.challenged_account());
    entry.set_gold(Int32(gained.gold));
    entry.set_food(Int32(gained.food));
    entry.set_wood(Int32(gained.wood));
    for (const auto& x : LayoutTowers(db, m->opponent, layout)) *entry.add_challenged_tower() = x;
    for (const auto& x : layout) *entry.add_challenged_embattle_tower() = x;
    entry.set_time_stamp(ctx.nowMs);
    entry.set_success(victory);
    Statement log(db, "INSERT INTO attacks (attacker_id, defender_id, time_ms, record) VALUES (?,?,?,?)");
    // One row serves both players, because ChallengedInfo looks for the account as attacker or as
    // defender.
    log.Bind(1, account).Bind(2, m->opponent).Bind(3, ctx.nowMs).BindBlob(4, entry.SerializeAsString()).Run();
    // This uses up the match: settling it a second time finds no row and is refused, unless
    // Guarded recognises the request as a repeat and sends the first reply again.
    Statement done(db, "DELETE FROM matches WHERE account_id = ?");
    done.Bind(1, account).Run();

    // Trophies and ranking were changed by SQL alone and are not part of Totals, so they must be
    // read back here.
    Statement a(db, "SELECT trophy, ranking FROM accounts WHERE id = ?");
    a.Bind(1, account).Step();
    out.set_success(true);
    out.set_is_victory(victory);
    out.set_diamond(Int32(mine.diamond));
    out.set_gold(Int32(mine.gold));
    out.set_food(Int32(mine.food));
    out.set_wood(Int32(mine.wood));
    out.set_exp(Int32(mine.exp));
    out.set_honer(Int32(mine.honor));
    out.set_trophy(Int32(a.Int(0)));
    out.set_ranking(Int32(a.Int(1)));
    out.set_add_gold(Int32(gained.gold));
    out.set_add_food(Int32(gained.food));
    out.set_add_wood(Int32(gained.wood));
    out.set_add_diamond(0);
    out.set_add_exp(0);
    out.set_add_honer(0);
    for (const MonsterState& s : monsters) Fill(out.add_monster(), s);
    // Read after the insert, so the pushed log already contains this attack. As part of the reply
    // it is also kept by Guarded and sent again on a repeat.
    reply.Add(id::kChallengedInfo, ChallengedInfo(db, account));
    return true;
  });
}

}  // namespace devserver
