// A PVE battle on the world panel: the waves of a level spawn at the wave table's times, the
// victory is reported with its stars once every wave is out and no walking monster is left,
// a main base at 0 is a defeat shown and not reported, and the countdown decides nothing.
#include "world_fixture.h"

namespace {

using worldtest::Spawn;
using worldtest::WorldPanel;

class PveFlow : public WorldPanel {
 protected:
  // A fresh account with levels up to `open` unlocked, playing `level`, on its home base.
  void Enter(int open, int level) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    Sql("UPDATE accounts SET custom = " + std::to_string(open) + " WHERE id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    PlayerData::CurrentCustom = level;  // as the level select sets it
    panel = ShowWorld();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    BattleSystem::EventRefreshWave.Subscribe(this, [this](int w) { waves.push_back(w); });
  }
  void TearDown() override {
    BattleSystem::EventRefreshWave.UnsubscribeOwner(this);
    WorldPanel::TearDown();
  }
  // Every wave out and the monsters on the board only standing ladder pieces, or none.
  void SkipToLastWaveOut() {
    panel->wave = panel->maxWave + 1;
    panel->waveReference = nullptr;
    panel->isChangeWave = true;
  }
  int FullHp() const { return BattlePanel::MainBaseFullHp(PlayerData::CurrentMainBaseLevel); }

  BattlePanel* panel = nullptr;
  std::vector<int> waves;
};

TEST_F(PveFlow, WavesSpawnAtTheWaveTablesTimesAndKinds) {
  ASSERT_NO_FATAL_FAILURE(Enter(3, 3));
  // Level 3: five of 101 every 2 s; 6 s later three of 102 every 2.5 s; 6 s later four of 102
  // every 2.5 s. At 64 frames a second each time is a whole frame count.
  const std::vector<Spawn> expected = {
      {128, 1, 101},  {256, 1, 101},  {384, 1, 101},  {512, 1, 101},  {640, 1, 101},
      {1184, 2, 102}, {1344, 2, 102}, {1504, 2, 102},
      {2048, 3, 102}, {2208, 3, 102}, {2368, 3, 102}, {2528, 3, 102},
  };
  waves.clear();
  const std::size_t mark = logLines.size();
  std::vector<int> frameOfLine(mark, 0);
  int frame = 0;
  BattleSystem::OnStartGame();
  EXPECT_TRUE(BattleSystem::IsStartGame);
  EXPECT_EQ(panel->maxWave, 3);
  int completeAt = -1;
  // The monster each spawn put on the board, seen in the frame it came (monsters that walk
  // leave the list on their own later).
  std::vector<std::pair<int, engine::Node*>> made;  // row id, parent
  std::size_t lines = 0;
  while (frame < 2700 && completeAt < 0) {
    StepNoting(1, frameOfLine, frame);
    if (panel->isCreateMonsterComplete) completeAt = frame;
    const std::size_t now = SpawnsSince(mark, frameOfLine).size();
    if (now > lines) {
      ASSERT_EQ(now, lines + 1) << "two spawns in one frame";
      lines = now;
      ASSERT_FALSE(MonsterSystem::Monsters.empty());
      Monster* m = MonsterSystem::Monsters.back().Get();
      ASSERT_NE(m, nullptr);
      ASSERT_TRUE(m->pveMonsterReference);
      made.emplace_back(m->pveMonsterReference->id(), m->GetNode()->Parent());
    }
  }
  const std::vector<Spawn> got = SpawnsSince(mark, frameOfLine);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].frame, expected[i].frame) << "spawn " << i;
    EXPECT_EQ(got[i].wave, expected[i].wave) << "spawn " << i;
    EXPECT_EQ(got[i].monsterId, expected[i].monsterId) << "spawn " << i;
  }
  // Each spawn put a monster of its row on the board, under the monsters layer.
  ASSERT_EQ(made.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(made[i].first, expected[i].monsterId) << i;
    EXPECT_EQ(made[i].second, panel->monstersChild) << i;
  }
  // The HUD heard the waves begin: 1 at the start, 2 and 3 after their delays.
  EXPECT_EQ(waves, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(completeAt, 2529);
  EXPECT_TRUE(LogHas("怪出完了"));
  EXPECT_EQ(panel->wave, 4);
  EXPECT_FALSE(panel->waveReference);
  // Monsters still walking: no result yet.
  Frames(10);
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0);
}

// Hit points left -> stars, against the full hit points of the level the battle started with.
struct StarCase {
  const char* name;
  int (*damage)(int full);
  int stars;
};

class PveStars : public PveFlow, public ::testing::WithParamInterface<StarCase> {};

TEST_P(PveStars, VictoryReportsTheStarsOfTheBaseLeft) {
  ASSERT_NO_FATAL_FAILURE(Enter(1, 1));
  BattleSystem::OnStartGame();
  Frames(3 * 64);  // level 1's first monster is out
  ASSERT_EQ(MonsterSystem::Monsters.size(), 1u);
  const int full = FullHp();
  ASSERT_GT(full, 0);
  // A main-base upgrade that finishes during the battle changes nothing for its stars.
  PlayerData::MainBaseLevel += 1;
  const int damage = GetParam().damage(full);
  if (damage > 0) PlayerSystem::OnRefreshMainBaseHp(damage);
  EXPECT_EQ(PlayerData::MainBaseHp, full - damage);
  EXPECT_NEAR(panel->HpBarValue(), static_cast<float>(full - damage) / full, 1e-6);
  // Every wave out; the one monster left has become a ladder piece, which blocks nothing.
  SkipToLastWaveOut();
  for (auto& ref : MonsterSystem::Monsters)
    if (Monster* m = ref.Get()) m->IsLadder = true;
  ASSERT_TRUE(RunUntil([&] { return !results.empty(); }, 30));
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 1);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].size(), 3u);
  EXPECT_TRUE(std::any_cast<bool>(results[0][0]));
  EXPECT_EQ(std::any_cast<Define::Battle>(results[0][1]), Define::Battle::PVE);
  auto reply = std::any_cast<std::shared_ptr<const proto::S2CPVESettlement>>(results[0][2]);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success());
  EXPECT_EQ(reply->star(), GetParam().stars);
  EXPECT_EQ(reply->current_custom(), 1);
  // Decided once.
  Frames(30);
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 1);
}

const StarCase kStars[] = {
    {"WholeBase", [](int) { return 0; }, 3},
    {"OneHitPointLost", [](int) { return 1; }, 2},
    {"HalfLeft", [](int full) { return full - (full + 1) / 2; }, 2},
    {"LessThanHalf", [](int full) { return full - (full + 1) / 2 + 1; }, 1},
    {"OneHitPointLeft", [](int full) { return full - 1; }, 1},
};
INSTANTIATE_TEST_SUITE_P(World, PveStars, ::testing::ValuesIn(kStars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PveFlow, BaseAtZeroShowsTheDefeatAndReportsNothing) {
  ASSERT_NO_FATAL_FAILURE(Enter(1, 1));
  BattleSystem::OnStartGame();
  Frames(1);
  const int full = FullHp();
  PlayerSystem::OnRefreshMainBaseHp(full - 1);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(panel->isSettlement);
  PlayerSystem::OnRefreshMainBaseHp(1);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].size(), 2u);
  EXPECT_FALSE(std::any_cast<bool>(results[0][0]));
  EXPECT_EQ(std::any_cast<Define::Battle>(results[0][1]), Define::Battle::PVE);
  EXPECT_TRUE(panel->isSettlement);
  EXPECT_FLOAT_EQ(panel->HpBarValue(), 0.0f);
  // More hits, and the waves running out, decide nothing more.
  PlayerSystem::OnRefreshMainBaseHp(5);
  SkipToLastWaveOut();
  MonsterSystem::Monsters.clear();
  Frames(60);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0);
}

TEST_F(PveFlow, CountdownOverInPveDecidesNothing) {
  ASSERT_NO_FATAL_FAILURE(Enter(1, 1));
  BattleSystem::OnStartGame();
  BattleSystem::OnPVPCountdownTimeout();
  EXPECT_FALSE(panel->isSettlement);
  EXPECT_FALSE(BattleSystem::IsSettlement);
  // The waves go on: level 1's first monster comes 3 s after the start.
  const std::size_t before = MonsterSystem::Monsters.size();
  Frames(3 * 64);
  EXPECT_EQ(MonsterSystem::Monsters.size(), before + 1);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SPVPSettlement), 0);
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0);
  EXPECT_TRUE(results.empty());
}

TEST_F(PveFlow, ResetBringsTheHomeBaseBack) {
  ASSERT_NO_FATAL_FAILURE(Enter(1, 1));
  BattleSystem::OnStartGame();
  Frames(3 * 64);
  ASSERT_FALSE(MonsterSystem::Monsters.empty());
  PlayerSystem::OnRefreshMainBaseHp(FullHp());
  waves.clear();
  BattleSystem::OnResetGame();
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
  EXPECT_EQ(panel->wave, 0);
  EXPECT_EQ(waves, (std::vector<int>{0}));
  EXPECT_FALSE(panel->isSettlement);
  EXPECT_FALSE(BattleSystem::IsStartGame);
  EXPECT_EQ(PlayerData::MainBaseHp, BattlePanel::MainBaseFullHp(PlayerData::MainBaseLevel));
  EXPECT_FLOAT_EQ(panel->HpBarValue(), 1.0f);
  // No battle: nothing spawns.
  Frames(5 * 64);
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
}

TEST_F(PveFlow, LevelWithoutWavesSpawnsNothingAndReportsNothing) {
  ASSERT_NO_FATAL_FAILURE(Enter(1, 1));
  PlayerData::CurrentCustom = 999;  // no such level in the wave table
  BattleSystem::OnStartGame();
  EXPECT_TRUE(LogHas("level 999 has no waves"));
  Frames(10 * 64);
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SPVESettlement), 0);
  EXPECT_TRUE(results.empty());
}

TEST_F(PveFlow, ResetAfterTheTutorialsBattleMovesTheTutorialOn) {
  ASSERT_NO_FATAL_FAILURE(Enter(1, 1));
  std::vector<Define::GuideType> guides;
  Hooks::ShowGuidePanel = [&guides](Define::GuideType g) { guides.push_back(g); };
  PlayerData::GuideType = Define::GuideType::Guide;
  PlayerData::GuideStep = Define::GuideStep::Battle;
  BattleSystem::OnStartGame();
  Frames(10);
  BattleSystem::OnResetGame();
  EXPECT_EQ(PlayerData::GuideStep, Define::GuideStep::CollectYieldDialog);
  ASSERT_FALSE(guides.empty());
  EXPECT_EQ(guides[0], Define::GuideType::Guide);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGuideStep), 1);
  // Any other step: no hint from the reset, nothing sent.
  const std::size_t shown = guides.size();
  BattleSystem::OnResetGame();
  EXPECT_EQ(guides.size(), shown);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Received(ProtoID::C2SGuideStep), 1);
  Hooks::ShowGuidePanel = nullptr;
}

}  // namespace
