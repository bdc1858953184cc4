// The PVP tutorial's first hint on the plunder button: it starts once a level-2 monster tower and
// trained monsters show the button, waits while another screen is open over the HUD (lit under
// it, its tap would open the raid with that screen still over the board), and comes once.
#include "hud_fixture.h"

#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "screens/training/train_monster_panel.h"

namespace {

using hudtest::Hud;

TEST_F(Hud, PvpHintWaitsUntilNoScreenIsOpenOverTheHud) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const std::string id = std::to_string(AccountId(account));
  Sql("UPDATE accounts SET guide_step = 16, monster_tower_guide = 1, pvp_guide = 0 WHERE id = " + id);
  Sql("UPDATE buildings SET level = 2 WHERE type = 5 AND account_id = " + id);
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_EQ(PlayerData::MonsterTowerLevel, 2);
  ASSERT_NO_FATAL_FAILURE(EnterScene());
  std::vector<std::string> hints;
  Hooks::ShowGuidePanelAt = [&hints](Define::GuideType type, engine::Node* target) {
    if (type == Define::GuideType::PVPGuide) hints.push_back(target ? target->Name() : "");
  };

  Frames(10);
  EXPECT_FALSE(Shown("PlunderStartButton")) << "nothing trained yet";
  EXPECT_TRUE(hints.empty());

  // The training screen is open when the trained monsters arrive.
  ASSERT_NE(UIManager::ShowPanel<TrainMonsterPanel>(Define::UILayer::UI, {Define::OpenTrainMonsterType::None}), nullptr);
  ASSERT_FALSE(MonsterSystem::PVPMonsterDatas.empty());
  MonsterSystem::PVPMonsterDatas.front()->MonsterCount = 3;
  Frames(10);
  EXPECT_TRUE(Shown("PlunderStartButton"));
  EXPECT_TRUE(hints.empty()) << "the hint started under the training screen";

  UIManager::ClosePanel<TrainMonsterPanel>(Define::UILayer::UI);
  Frames(2);
  EXPECT_EQ(hints, std::vector<std::string>{"PlunderStartButton"});
  EXPECT_EQ(PlayerData::PVPGuideStep, Define::PVPGuideStep::PlunderStart);
  Frames(30);
  EXPECT_EQ(hints.size(), 1u) << "once per panel life";
}

}  // namespace
