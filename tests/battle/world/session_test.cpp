// A log-out in the middle of a battle and a new login: the game scene's pools die with it and
// take every tower and monster along; the next game scene starts on a clean home base with
// the saved layout built anew.
#include "battle/factory/monster_factory.h"
#include "battle/factory/tower_factories.h"
#include "battle/world/battle_hooks.h"
#include "engine/scene/scene.h"
#include "world_fixture.h"

namespace {

using worldtest::WorldPanel;

class WorldSession : public WorldPanel {
 protected:
  void SetUp() override {
    WorldPanel::SetUp();
    InstallBattleHooks();
  }
  void TearDown() override {
    Hooks::ShowBattlePanel = nullptr;
    WorldPanel::TearDown();
  }
  // Loads the game scene and gives the world panel its entry showed (never one made by asking).
  BattlePanel* EnterGameScene() {
    engine::Ref<UIManager> before = UIManager::Current;
    engine::LoadScene(Define::Scene::Game);
    BattlePanel* panel = nullptr;
    EXPECT_TRUE(RunUntil([&] {
      UIManager* m = UIManager::Current;
      if (before.Get() || !m || !m->UI) return false;  // the old scene's manager is gone first
      engine::Node* n = m->UI->FindChild("BattlePanel");
      panel = n ? n->GetComponent<BattlePanel>() : nullptr;
      return panel != nullptr;
    }, 10));
    canvasNode = nullptr;
    Frames(2);
    return panel;
  }
};

TEST_F(WorldSession, LogOutInABattleAndLogInAgainLeavesNoStaleTowerOrMonster) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 0, 0}, {one, 80, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  PlayerData::CurrentCustom = 1;

  BattlePanel* panel = EnterGameScene();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(LiveTowers(), 2);
  std::vector<engine::Ref<Tower>> oldTowers(BattleSystem::Towers.begin(), BattleSystem::Towers.end());
  BattleSystem::OnStartGame();
  Frames(3 * 64 + 1);
  ASSERT_EQ(MonsterSystem::Monsters.size(), 1u);
  engine::Ref<Monster> oldMonster = MonsterSystem::Monsters[0];
  ASSERT_NE(MonsterFactory::Instance, nullptr);

  // Log out: back to the start scene, the hubs' statics kept.
  Global::LoginType = Define::LoginType::BackToLogin;
  engine::LoadScene(Define::Scene::Login);
  ASSERT_TRUE(RunUntil([] { return MonsterFactory::Instance == nullptr; }, 10));
  Frames(2);
  EXPECT_TRUE(BattleSystem::Towers.empty());
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
  EXPECT_EQ(Tower1Row1ColumnFactory::Instance, nullptr);
  EXPECT_EQ(oldMonster.Get(), nullptr);
  for (const auto& t : oldTowers) EXPECT_EQ(t.Get(), nullptr);

  // Log in again: the home base, the layout built once, no battle running.
  ASSERT_NO_FATAL_FAILURE(Relogin());
  panel = EnterGameScene();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(BattleSystem::IsStartGame);
  ASSERT_EQ(BattleSystem::Towers.size(), 2u);
  EXPECT_EQ(LiveTowers(), 2);
  for (const auto& t : BattleSystem::Towers) EXPECT_EQ(t.Get()->GetNode()->Parent(), panel->towersChild);
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
  Frames(5 * 64);
  EXPECT_TRUE(MonsterSystem::Monsters.empty());
}

}  // namespace
