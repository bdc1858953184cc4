// PVP raids from the plunder button through the door against the local server's seeded
// accounts: the reference stock sent from the PVP bar wins and the result screen lists the
// monsters lost; a raid that sends too little is lost when the 300 s countdown runs out.
#include "battle_fixture.h"

#include "screens/hud/pvp_monster_list_item.h"
#include "screens/training/monster_list_item.h"
#include "engine/time/clock.h"

namespace {

using e2etest::kSecond;

class PvpRaid : public e2etest::WholeBattle {
 protected:
  void ServerOptions(devserver::GameOptions& o) override {
    o.seedAccounts = true;  // the only accounts with layouts: a match always finds one of them
    o.rules.randomSeed = 20;
  }

  // A fresh attacker with `stock` trained behind a level-3 monster tower, in the game scene.
  void EnterAttacker(const battlesim::Layout& stock) {
    ASSERT_NO_FATAL_FAILURE(EnterWith(Balance("none.txt"), [&](const std::string& id) {
      Sql("UPDATE accounts SET gold = 5000 WHERE id = " + id);
      Sql("UPDATE buildings SET level = 3 WHERE type = 5 AND account_id = " + id);
      Sql("UPDATE monsters SET count = 0 WHERE account_id = " + id);
      for (const auto& m : stock.stock)
        Sql("INSERT OR REPLACE INTO monsters (account_id, monster_id, count, train_count, markup, train_start_ms) "
            "VALUES (" + id + ", " + std::to_string(m.monsterId) + ", " + std::to_string(m.count) + ", 0, 0, 0)");
    }));
    for (const auto& m : stock.stock) stockBefore[m.monsterId] = m.count;
  }

  // The plunder button, the match, the door: the attack view on the matched seed's board.
  void MatchThroughTheDoor() {
    ASSERT_TRUE(Shown("PlunderStartButton")) << "a trained stock shows the plunder button";
    ASSERT_NO_FATAL_FAILURE(TapAndWait("PlunderStartButton"));
    ASSERT_TRUE(Drive().Find("Canvas/UI/PlunderPanel/MatchingButton")) << "the PVP entry screen is not shown";
    int matched = 0;
    PlayerSystem::EventMatching.Subscribe(this, [&matched] { ++matched; });
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/PlunderPanel/MatchingButton"));
    const bool ok = RunUntil([&] { return matched > 0; });
    PlayerSystem::EventMatching.UnsubscribeOwner(this);
    ASSERT_TRUE(ok) << "no match";
    ASSERT_EQ(BattleSystem::Battle, Define::Battle::PVP);
    Frames(kSecond * 3 + kSecond / 4);  // shut at 1 s, rebuilt, opened from 2 s to 3 s
    ASSERT_TRUE(RunUntilIdle());
    auto* door = UIManager::Current->LayerRoot(Define::UILayer::Top)->FindChild("DoorPanel");
    ASSERT_NE(door, nullptr);
    EXPECT_FLOAT_EQ(door->GetComponent<DoorPanel>()->left->LocalPosition().x, DoorPanel::kLeftOpenX);
    EXPECT_EQ(Drive().Find("Canvas/UI/PlunderPanel"), nullptr) << "the entry screen closed behind the door";
    // The board is the matched seed account's saved layout, as content/balance copies it.
    const std::string who = ChallengeData::ChallengedAccount;
    ASSERT_EQ(who.rfind("seed-", 0), 0u) << who;
    seed = Balance(who + ".txt");
    EXPECT_EQ(Board(), Placed(seed)) << who;
    ExpectEveryCellInTheGrid();
    EXPECT_TRUE(Shown("ChallengeStartButton"));
  }

  void StartAttack() {
    ASSERT_NO_FATAL_FAILURE(TapAndWait("ChallengeStartButton"));
    ASSERT_TRUE(BattleSystem::IsStartGame);
  }

  // Taps the PVP bar's row of monster `id` `n` times (each tap's action runs 0.3 s later).
  void Send(int monsterId, int n) {
    PVPMonsterListItem* row = nullptr;
    for (PVPMonsterListItem* r : hud->pvpMonsterList)
      if (r->GetNode()->ActiveSelf() && r->pvpMonsterData && r->pvpMonsterData->MonsterId == monsterId) row = r;
    ASSERT_NE(row, nullptr) << "no bar row for monster " << monsterId;
    const std::string path = "PVPMonsters/ScrollView/Viewport/Content/" + row->GetNode()->Name();
    for (int k = 0; k < n; ++k) {
      ASSERT_NO_FATAL_FAILURE(TapHud(path));
      Frames(20);
    }
  }

  int ServerStock(int monsterId) {
    const int64_t id = AccountId(account);
    return static_cast<int>(game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, "SELECT count FROM monsters WHERE account_id = ? AND monster_id = ?");
      s.Bind(1, id).Bind(2, monsterId);
      return s.Step() ? s.Int(0) : int64_t{-1};
    }));
  }

  // The rows of the lost monsters on the result screen, as (monster id shown by its icon, count).
  static std::vector<std::pair<std::string, std::string>> LostRows(const SettlementPanel* p) {
    std::vector<std::pair<std::string, std::string>> out;
    for (MonsterListItem* row : p->monsterList)
      if (row->GetNode()->ActiveSelf()) out.emplace_back(SpriteOf(row->icon), row->count->GetText());
    return out;
  }
  static std::vector<std::pair<std::string, std::string>> Tally() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& d : MonsterSystem::DeadMonsterDatas)
      if (d && d->MonsterCount > 0)
        out.emplace_back(d->Reference ? d->Reference->icon() : "", std::to_string(d->MonsterCount));
    return out;
  }
  // The stock record of monster `id`, or -1.
  static int Stock(int monsterId) {
    for (const auto& d : MonsterSystem::PVPMonsterDatas)
      if (d && d->MonsterId == monsterId) return d->MonsterCount;
    return -1;
  }
  static int Dead(int monsterId) {
    for (const auto& d : MonsterSystem::DeadMonsterDatas)
      if (d && d->MonsterId == monsterId) return d->MonsterCount;
    return 0;
  }

  std::map<int, int> stockBefore;
  battlesim::Layout seed;
};

TEST_F(PvpRaid, StockSentFromTheBarWinsAndTheResultListsTheMonstersLost) {
  const battlesim::Layout stock = Balance("stock-mid.txt");
  ASSERT_FALSE(stock.stock.empty());
  ASSERT_NO_FATAL_FAILURE(EnterAttacker(stock));
  ASSERT_NO_FATAL_FAILURE(MatchThroughTheDoor());
  std::shared_ptr<const proto::S2CPVPSettlement> reply;
  PlayerSystem::EventRefreshPVPSettlement.Subscribe(this, [&](auto s) { reply = s; });
  ASSERT_NO_FATAL_FAILURE(StartAttack());
  for (const auto& m : stock.stock) ASSERT_NO_FATAL_FAILURE(Send(m.monsterId, m.count));
  int total = 0;
  for (const auto& m : stock.stock) total += m.count;
  EXPECT_EQ(static_cast<int>(MonsterSystem::PVPMonsters.size()), total) << "every tap queued one";
  ASSERT_TRUE(PlayUntil([this] { return Result() != nullptr && Idle(); }, 290))
      << "no result: opponent base " << ChallengeData::MainBaseHp;
  Frames(kSecond / 2);
  PlayerSystem::EventRefreshPVPSettlement.UnsubscribeOwner(this);

  EXPECT_LE(ChallengeData::MainBaseHp, 0) << "the opponent's base fell";
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 1);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success());
  EXPECT_TRUE(reply->is_victory());
  SettlementPanel* p = Result();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVictory);
  EXPECT_EQ(p->battleType, Define::Battle::PVP);
  EXPECT_EQ(StarNames(p), (std::vector<std::string>{"smallstar", "bigstar", "smallstar"}));
  EXPECT_EQ(Rewards(p), RewardsOf(*reply));
  EXPECT_GT(reply->add_gold(), 0) << "the loot of a seeded account";
  EXPECT_EQ(PlayerData::Gold, reply->gold());
  // The monsters lost: one row per kind killed, as the tally and the server have them.
  EXPECT_TRUE(p->monsters->ActiveInHierarchy());
  EXPECT_EQ(p->monsterTitle->GetText(), Global::LanguageText(46));
  ASSERT_FALSE(Tally().empty()) << "the seed's towers killed nothing";
  EXPECT_EQ(LostRows(p), Tally());
  for (const auto& [id, before] : stockBefore) {
    EXPECT_EQ(ServerStock(id), before - Dead(id)) << "monster " << id << ": the stock loses the dead only";
    EXPECT_EQ(Stock(id), before - Dead(id))
        << "monster " << id << ": the record as the reply has it";
  }
  EXPECT_FALSE(SavePng("e2e_pvp_victory").empty());

  ASSERT_NO_FATAL_FAILURE(ConfirmAndGoHome(Define::Door::PVPSettlement));
  EXPECT_TRUE(Board().empty()) << "the attacker's own (empty) board again";
}

TEST_F(PvpRaid, TooFewSentIsLostWhenTheCountdownRunsOut) {
  const battlesim::Layout stock = Balance("stock-mid.txt");
  ASSERT_NO_FATAL_FAILURE(EnterAttacker(stock));
  ASSERT_NO_FATAL_FAILURE(MatchThroughTheDoor());
  int timeouts = 0;
  BattleSystem::EventPVPCountdownTimeout.Subscribe(this, [&timeouts] { ++timeouts; });
  std::shared_ptr<const proto::S2CPVPSettlement> reply;
  PlayerSystem::EventRefreshPVPSettlement.Subscribe(this, [&](auto s) { reply = s; });
  std::int64_t started = -1;
  BattleSystem::EventStartGame.Subscribe(this, [&started] { started = engine::Time::FrameCount(); });
  ASSERT_NO_FATAL_FAILURE(StartAttack());
  BattleSystem::EventStartGame.UnsubscribeOwner(this);
  ASSERT_GE(started, 0);
  ASSERT_NO_FATAL_FAILURE(Send(stock.stock.front().monsterId, 1));  // one of the whole stock
  // Nothing decides the raid before the countdown: the base stands and most of the stock was
  // never sent.
  ASSERT_TRUE(PlayUntil([&] { return timeouts > 0; }, 302));
  const double seconds = static_cast<double>(engine::Time::FrameCount() - started) / kSecond;
  EXPECT_GE(seconds, 300.0);
  EXPECT_LE(seconds, 301.0 + 1.0 / kSecond);
  EXPECT_EQ(TextAt("Countdown"), "00:00");
  ASSERT_TRUE(PlayUntil([this] { return Result() != nullptr && Idle(); }, 10));
  Frames(kSecond / 2);
  BattleSystem::EventPVPCountdownTimeout.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshPVPSettlement.UnsubscribeOwner(this);

  EXPECT_EQ(timeouts, 1);
  EXPECT_GT(ChallengeData::MainBaseHp, 0);
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 1);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success());
  EXPECT_FALSE(reply->is_victory());
  SettlementPanel* p = Result();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->isVictory);
  EXPECT_EQ(StarNames(p), (std::vector<std::string>{"smallblackstar", "bigblackstar", "smallblackstar"}));
  EXPECT_TRUE(Rewards(p).empty());
  EXPECT_EQ(LostRows(p), Tally()) << "a defeat lists the lost monsters too";
  for (const auto& [id, before] : stockBefore) EXPECT_EQ(ServerStock(id), before - Dead(id)) << "monster " << id;
  EXPECT_FALSE(SavePng("e2e_pvp_defeat").empty());

  ASSERT_NO_FATAL_FAILURE(ConfirmAndGoHome(Define::Door::PVPSettlement));
}

}  // namespace
