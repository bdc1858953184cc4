// Resources: yields of the three bases (31), drops of PVE kills (33), chapter rewards by stars
// (53), video diamonds (55) and the shop (57).
#include <algorithm>

#include "game/rule_support.h"
#include "resource.pb.h"

namespace devserver {

namespace {

// Stars that open a chapter's boxes, and the levels of a chapter.
constexpr int kStarsPerBox = 10;
constexpr int kLevelsPerChapter = 10;

}  // namespace

// Pays what a base has produced since the last claim. It needs no Guarded wrapper, since a claim
// restarts the base's clock and an immediate repeat finds almost nothing accrued.
void GetYield(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int item = As<wire::C2SGetYield>(request).item_type();
  auto& out = reply.Add<wire::S2CGetYield>(32);
  out.set_item_type(static_cast<wire::ItemType>(item));
  // Gold, food and wood come from the base of the same number.
  if (item != kGold && item != kFood && item != kWood) {
    ctx.outcome = "no base yields this";
    out.set_success(false);
    return;
  }
  ctx.store.Write([&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    Statement s(db, "SELECT level, yield_since_ms FROM buildings WHERE account_id = ? AND type = ?");
    // A missing base is treated as an error in the stored data and throws, unlike a wrong item
    // type, which is an ordinary refusal.
    if (!s.Bind(1, account).Bind(2, item).Step()) throw StoreError("no base " + std::to_string(item));
    const auto* row = ctx.tables.BuildingLevel(item, static_cast<int>(s.Int(0)));
    const std::int64_t since = s.Int(1);
    std::int64_t perPeriod = 0, cap = 0;
    if (row) {
      perPeriod = item == kGold ? row->gold_yield() : item == kFood ? row->food_yield() : row->wood_yield();
      cap = item == kGold ? row->gold_max() : item == kFood ? row->food_max() : row->wood_max();
    }
    // If the clock has gone back since the last claim, the elapsed time counts as zero instead of
    // taking resources away.
    const std::int64_t elapsed = std::max<std::int64_t>(0, ctx.nowMs - since);
    // With a yield of 100 per 60-second period, 90 seconds give 90000 * 100 / 60000 = 150. With a
    // cap of 120 only 120 are paid. Fractions are cut off.
    const std::int64_t periodMs = static_cast<std::int64_t>(ctx.settings.yieldPeriodSeconds) * 1000;
    // In long double: a long absence times a large yield must not overflow before the cap.
    const auto accrued = static_cast<std::int64_t>(
        std::min<long double>(static_cast<long double>(cap), static_cast<long double>(elapsed) * perPeriod / periodMs));
    Totals totals = LoadTotals(db, account);
    Grant(totals, item, accrued);
    SaveTotals(db, account, totals);
    // Belongs in the same write as the grant, otherwise the same stretch of time could be paid
    // twice. It also restarts the clock for a base that had reached its cap.
    Statement reset(db, "UPDATE buildings SET yield_since_ms = ? WHERE account_id = ? AND type = ?");
    reset.Bind(1, ctx.nowMs).Bind(2, account).Bind(3, item).Run();
    out.set_success(true);
    // Of cannot return null here, because only gold, food and wood get past the check at the top.
    out.set_count(Int32(*totals.Of(item)));
    out.set_add_count(Int32(accrued));
  });
}

// Grants the drop of one killed monster, up to a limit counted in the drops table. Table lookups
// come first, so a monster without a usable drop is refused without touching the database.
void GetItem(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int monsterId = As<wire::C2SGetItem>(request).monster_id();
  auto& out = reply.Add<wire::S2CGetItem>(34);
  const wire::PVEMonsterReference* row = ctx.tables.PveMonster(monsterId);
  const int kind = row ? ctx.tables.ItemType(row->drop_item_id()) : 0;
  if (!row || row->drop_item_count() <= 0 || kind == 0) {
    ctx.outcome = "no drop";
    out.set_success(false);
    return;
  }
  out.set_item_type(static_cast<wire::ItemType>(kind));
  ctx.store.Write([&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    Statement c(db, "SELECT custom FROM accounts WHERE id = ?");
    c.Bind(1, account).Step();
    const int open = static_cast<int>(c.Int(0));
    // No more drops between two settlements than one open level's waves hold of this monster.
    int cap = 0;
    // The largest single level counts, not the sum: open levels holding 3, 8 and 5 of this monster
    // give a cap of 8. With no open level the cap stays 0 and every drop is refused.
    for (int level = 1; level <= open; ++level) cap = std::max(cap, ctx.tables.WaveMonsters(level, monsterId));
    Statement d(db, "SELECT count FROM drops WHERE account_id = ? AND monster_id = ?");
    const std::int64_t dropped = d.Bind(1, account).Bind(2, monsterId).Step() ? d.Int(0) : 0;
    Totals totals = LoadTotals(db, account);
    if (dropped >= cap) {
      ctx.outcome = "no more drops of this monster before the next settlement";
      out.set_success(false);
      // The refusal still carries the current balance, so the client can correct its display.
      out.set_count(Int32(*totals.Of(kind)));
      out.set_add_count(0);
      return;
    }
    Grant(totals, kind, row->drop_item_count());
    SaveTotals(db, account, totals);
    // Counts kills, not items: a drop of 5 gold raises the count by 1, the same unit in which the
    // cap is measured.
    Statement up(db, "INSERT OR REPLACE INTO drops (account_id, monster_id, count) VALUES (?,?,?)");
    up.Bind(1, account).Bind(2, monsterId).Bind(3, dropped + 1).Run();
    out.set_success(true);
    out.set_count(Int32(*totals.Of(kind)));
    out.set_add_count(row->drop_item_count());
  });
}

// Opens the next box of a chapter. The stored reward number is both the count of boxes taken, 0 to
// 3, and the index of the box that comes next.
void GetChapterReward(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int chapter = As<wire::C2SGetChapterReward>(request).chapter();
  // Not guarded against repeats: the same claim again takes the next box, when the stars allow.
  ctx.store.Write([&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CGetChapterReward>(54);
    out.set_chapter(chapter);
    Totals totals = LoadTotals(db, account), gained;
    // Called twice: before the checks, so that a refusal reports current totals and zero gains,
    // and after the grant with the new values.
    auto fill = [&] {
      SetTotalsAndGains(out, totals, gained);
    };
    fill();
    auto refuse = [&](wire::S2CGetChapterReward::ErrorCode code, const char* why) {
      out.set_error_code(code);
      ctx.outcome = why;
      return false;
    };
    const wire::ChapterRewardReference* row = ctx.tables.ChapterReward(chapter);
    if (!row) return refuse(wire::S2CGetChapterReward::DatabaseError, "no such chapter");
    Statement r(db, "SELECT reward FROM chapter_rewards WHERE account_id = ? AND chapter = ?");
    const int reward = r.Bind(1, account).Bind(2, chapter).Step() ? static_cast<int>(r.Int(0)) : 0;
    out.set_reward(reward);
    // Besides refusing a fourth box, this keeps drops[reward] below within its three elements.
    if (reward >= 3) return refuse(wire::S2CGetChapterReward::RewardLimited, "every box taken");
    // SUM over no rows is NULL, which COALESCE turns into 0 stars for a chapter not yet played.
    // Chapter 2 covers levels 11 to 20, both ends included.
    Statement s(db, "SELECT COALESCE(SUM(star), 0) FROM customs WHERE account_id = ? AND custom BETWEEN ? AND ?");
    s.Bind(1, account).Bind(2, (chapter - 1) * kLevelsPerChapter + 1).Bind(3, chapter * kLevelsPerChapter).Step();
    // Stars are compared, not spent: the first box needs 10 in total, the second 20, the third 30.
    if (s.Int(0) < (reward + 1) * kStarsPerBox) return refuse(wire::S2CGetChapterReward::StarNotEnough, "not enough stars");
    const int drops[3] = {row->drop_1_id(), row->drop_2_id(), row->drop_3_id()};
    GrantDrop(ctx, drops[reward], totals, gained);
    SaveTotals(db, account, totals);
    Statement up(db, "INSERT OR REPLACE INTO chapter_rewards (account_id, chapter, reward) VALUES (?,?,?)");
    up.Bind(1, account).Bind(2, chapter).Bind(3, reward + 1).Run();
    out.set_error_code(wire::S2CGetChapterReward::OK);
    out.set_reward(reward + 1);
    fill();
    return true;
  });
}

// Pays the video reward at most once per interval. The balance is filled in before the check, so a
// refusal reports it as well.
void GetDiamond(RequestContext& ctx, const google::protobuf::Message&, Reply& reply) {
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CGetDiamond>(56);
    Totals totals = LoadTotals(db, account);
    out.set_diamond(Int32(totals.diamond));
    out.set_add_diamond(0);
    Statement v(db, "SELECT video_ms FROM accounts WHERE id = ?");
    v.Bind(1, account).Step();
    // Zero means no video has been paid yet, so the first claim goes through at once. With an
    // interval of 60 seconds and a last payment at 100000 ms, a claim at 159999 is refused and one
    // at 160000 pays.
    const std::int64_t last = v.Int(0);
    // The video cannot be checked here, so at most one pays per interval.
    if (last != 0 && ctx.nowMs - last < static_cast<std::int64_t>(ctx.settings.videoIntervalSeconds) * 1000) {
      ctx.outcome = "too soon after the last video";
      out.set_success(false);
      return false;
    }
    Grant(totals, kDiamond, ctx.settings.videoDiamonds);
    SaveTotals(db, account, totals);
    Statement up(db, "UPDATE accounts SET video_ms = ? WHERE id = ?");
    // Written only when a reward is paid, so early attempts do not lengthen the wait.
    up.Bind(1, ctx.nowMs).Bind(2, account).Run();
    out.set_success(true);
    out.set_diamond(Int32(totals.diamond));
    out.set_add_diamond(ctx.settings.videoDiamonds);
    return true;
  });
}

// Exchanges one resource for another at the shop's terms. Payment and goods go through a single
// Totals copy that is saved once, so neither is stored without the other.
void BuyItem(RequestContext& ctx, const google::protobuf::Message& request, Reply& reply) {
  const int shopId = As<wire::C2SBuyItem>(request).shop_id();
  Guarded(ctx, reply, [&](sqlite3* db) {
    const std::int64_t account = ctx.session->accountId;
    auto& out = reply.Add<wire::S2CBuyItem>(58);
    out.set_shop_id(shopId);
    Totals totals = LoadTotals(db, account);
    // Reads totals by reference, so the second call reports the balances after the purchase.
    auto fill = [&](std::int64_t added) {
      out.set_diamond(Int32(totals.diamond));
      out.set_gold(Int32(totals.gold));
      out.set_food(Int32(totals.food));
      out.set_wood(Int32(totals.wood));
      out.set_exp(Int32(totals.exp));
      out.set_honor(Int32(totals.honor));
      out.set_add_item_count(Int32(added));
    };
    fill(0);
    const wire::ShopReference* row = ctx.tables.Shop(shopId);
    // Points into totals itself, so the subtraction below changes the copy that is granted to and
    // saved.
    std::int64_t* cost = row ? totals.Of(row->buy_item_type()) : nullptr;
    // The missing-row test comes first because the later ones read the row. Both resource types
    // must exist in Totals, and a negative count would turn the price into a gain or the goods
    // into a loss.
    if (!row || !cost || !totals.Of(row->item_type()) || row->buy_item_count() < 0 || row->item_count() < 0) {
      ctx.outcome = "no such offer";
      out.set_success(false);
      return false;
    }
    if (*cost < row->buy_item_count()) {
      ctx.outcome = "cannot pay the offer";
      out.set_success(false);
      return false;
    }
    *cost -= row->buy_item_count();
    // The price is already off at this point, so when an offer pays out the resource it costs, the
    // upper limit applies to the reduced balance.
    Grant(totals, row->item_type(), row->item_count());
    SaveTotals(db, account, totals);
    out.set_success(true);
    fill(row->item_count());
    return true;
  });
}

}  // namespace devserver
