// A PVP attack on the world panel against an opponent matched by the local server: the
// opponent's layout on the board, the launch queue sent one monster a second in tap order,
// and every end: the opponent's base falls, the whole stock is spent, the countdown runs out.
#include "world_fixture.h"

namespace {

using worldtest::WorldPanel;

class PvpFlow : public WorldPanel {
 protected:
  // An opponent with a saved layout of three towers, then a fresh attacker with `stock`
  // monsters of each trained kind, matched against the opponent, the PVP board built.
  void Match(int stock) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    opponent = account;
    const int one = OwnedTower(1);
    ASSERT_NE(one, 0);
    SeedLayout(opponent, {{one, 0, 0}, {one, 200, 0}, {one, 200, 40}});

    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    const std::string me = std::to_string(AccountId(account));
    Sql("UPDATE accounts SET gold = 5000 WHERE id = " + me);
    Sql("UPDATE monsters SET count = " + std::to_string(stock) + " WHERE account_id = " + me);
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_FALSE(MonsterSystem::PVPMonsterDatas.empty());
    kinds = static_cast<int>(MonsterSystem::PVPMonsterDatas.size());
    ASSERT_EQ(MonsterSystem::GetPVPMonsterCount(), stock * kinds);

    panel = ShowWorld();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(MatchOpponent());
    ASSERT_EQ(BattleSystem::Battle, Define::Battle::PVP);
    ASSERT_EQ(ChallengeData::ChallengedAccount, opponent);
    // What the PVP entry screen does once the door has closed.
    BattleSystem::OnClearTowers();
    BattleSystem::OnInitPVPTowers();
    MonsterSystem::DeadMonsterDatas.clear();
    BattleSystem::EventStopPVPCountdown.Subscribe(this, [this] { ++countdownStops; });
  }
  void TearDown() override {
    BattleSystem::EventStopPVPCountdown.UnsubscribeOwner(this);
    WorldPanel::TearDown();
  }
  // The PVP result the server answered, once it arrived.
  std::shared_ptr<const proto::S2CPVPSettlement> AwaitResult() {
    EXPECT_TRUE(RunUntil([&] { return !results.empty(); }, 30));
    EXPECT_TRUE(RunUntilIdle());
    if (results.empty()) return nullptr;
    EXPECT_EQ(results[0].size(), 3u);
    EXPECT_EQ(std::any_cast<Define::Battle>(results[0][1]), Define::Battle::PVP);
    return std::any_cast<std::shared_ptr<const proto::S2CPVPSettlement>>(results[0][2]);
  }

  BattlePanel* panel = nullptr;
  std::string opponent;
  int kinds = 0;
  int countdownStops = 0;
};

TEST_F(PvpFlow, OpponentsLayoutStandsOnTheBoard) {
  ASSERT_NO_FATAL_FAILURE(Match(2));
  ASSERT_EQ(PlayerSystem::ChallengedEmbattleTowerDatas.size(), 3u);
  EXPECT_EQ(LiveTowers(), 3);
  EXPECT_EQ(BattleSystem::TowerCount, 0);  // the player's own count is not the opponent's
  for (std::size_t i = 0; i < 3; ++i) {
    Tower* t = BattleSystem::Towers[i].Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetNode()->LocalPosition().x, PlayerSystem::ChallengedEmbattleTowerDatas[i]->PositionX);
    EXPECT_EQ(t->GetNode()->LocalPosition().y, PlayerSystem::ChallengedEmbattleTowerDatas[i]->PositionY);
  }
}

TEST_F(PvpFlow, LaunchQueueSendsOneMonsterASecondInTapOrder) {
  ASSERT_NO_FATAL_FAILURE(Match(5));
  const auto& stock = MonsterSystem::PVPMonsterDatas;
  auto first = stock.front(), other = stock.back();
  MonsterSystem::PVPMonsters = {first, other, first};
  BattleSystem::OnStartGame();
  std::vector<int> launchFrames, launched;
  int index = 0;
  for (int frame = 1; frame <= 64 * 6; ++frame) {
    Frames(1);
    if (frame == 64 * 4 + 10) MonsterSystem::PVPMonsters.push_back(other);  // a tap during the battle
    if (panel->pvpMonsterIndex == index) continue;
    ASSERT_EQ(panel->pvpMonsterIndex, index + 1) << "two launches in one frame";
    index = panel->pvpMonsterIndex;
    launchFrames.push_back(frame);
    // The monster it made is the last one on the board, under the monsters layer.
    ASSERT_FALSE(MonsterSystem::Monsters.empty());
    Monster* m = MonsterSystem::Monsters.back().Get();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->pvpMonsterReference);
    launched.push_back(m->pvpMonsterReference->id());
    EXPECT_EQ(m->GetNode()->Parent(), panel->monstersChild);
  }
  // 1 s, 2 s, 3 s; nothing at 4 s (queue empty, nothing skipped); the late tap at 5 s.
  EXPECT_EQ(launchFrames, (std::vector<int>{64, 128, 192, 320}));
  EXPECT_EQ(launched, (std::vector<int>{first->MonsterId, other->MonsterId, first->MonsterId, other->MonsterId}));
  EXPECT_EQ(panel->pvpMonsterIndex, 4);
  EXPECT_FALSE(panel->isSettlement);
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 0);
}

TEST_F(PvpFlow, OpponentsBaseFallingIsAVictory) {
  ASSERT_NO_FATAL_FAILURE(Match(3));
  BattleSystem::OnStartGame();
  Frames(1);
  const int full = BattlePanel::MainBaseFullHp(ChallengeData::MainBaseLevel);
  ASSERT_EQ(ChallengeData::MainBaseHp, full);
  PlayerSystem::OnRefreshMainBaseHp(full / 2);
  EXPECT_NEAR(panel->HpBarValue(), static_cast<float>(full - full / 2) / full, 1e-6);
  EXPECT_FALSE(panel->isSettlement);
  PlayerSystem::OnRefreshMainBaseHp(full);
  EXPECT_TRUE(panel->isSettlement);
  EXPECT_TRUE(BattleSystem::IsSettlement);
  EXPECT_EQ(countdownStops, 1);
  EXPECT_FLOAT_EQ(panel->HpBarValue(), 0.0f);
  PlayerSystem::OnRefreshMainBaseHp(10);  // a late monster reaching the ruin
  auto reply = AwaitResult();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success());
  EXPECT_TRUE(reply->is_victory());
  EXPECT_TRUE(std::any_cast<bool>(results[0][0]));
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 1);
}

TEST_F(PvpFlow, WholeStockSpentIsADefeat) {
  ASSERT_NO_FATAL_FAILURE(Match(2));
  const int total = MonsterSystem::GetPVPMonsterCount();
  BattleSystem::OnStartGame();
  Frames(1);
  // One short of the stock: dead ones and those through at the base.
  const auto& kind = MonsterSystem::PVPMonsterDatas.front();
  MonsterSystem::AddDeadMonster(kind->MonsterId, kind->Reference);
  MonsterSystem::AddDeadMonster(kind->MonsterId, kind->Reference);
  MonsterSystem::AttackTowerMonsterCount = total - 3;
  Frames(5);
  EXPECT_FALSE(panel->isSettlement);
  MonsterSystem::AttackTowerMonsterCount = total - 2;
  Frames(1);
  EXPECT_TRUE(panel->isSettlement);
  EXPECT_TRUE(BattleSystem::IsSettlement);
  EXPECT_EQ(countdownStops, 1);
  auto reply = AwaitResult();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success());
  EXPECT_FALSE(reply->is_victory());
  EXPECT_FALSE(std::any_cast<bool>(results[0][0]));
  Frames(30);
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 1);
}

TEST_F(PvpFlow, CountdownOverIsADefeatReportedOnce) {
  ASSERT_NO_FATAL_FAILURE(Match(2));
  BattleSystem::OnStartGame();
  Frames(1);
  BattleSystem::OnPVPCountdownTimeout();
  EXPECT_TRUE(panel->isSettlement);
  EXPECT_TRUE(BattleSystem::IsSettlement);
  BattleSystem::OnPVPCountdownTimeout();
  auto reply = AwaitResult();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->is_victory());
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 1);
  // No launches once the battle is decided.
  MonsterSystem::PVPMonsters = {MonsterSystem::PVPMonsterDatas.front()};
  Frames(3 * 64);
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
}

}  // namespace
