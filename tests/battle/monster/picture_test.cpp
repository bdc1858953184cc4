// A picture of the real world panel in the middle of a PVE wave, with monsters of several
// kinds on it: walkers on the road, ladder monsters stacked at the foot of a wall and climbing
// it, flyers on their lanes. Written as <build>/screens/battle_monsters.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/factory/monster_factory.h"
#include "battle/world/world_fixture.h"
#include "data/tables/global_config.h"
#include "engine/ui/rect_transform.h"

namespace {

using worldtest::WorldPanel;

class MonsterPicture : public WorldPanel {};

bool OnBoard(const Monster* m) {
  return std::any_of(MonsterSystem::Monsters.begin(), MonsterSystem::Monsters.end(),
                     [m](const engine::Ref<Monster>& r) { return r.Get() == m; });
}

TEST_F(MonsterPicture, BoardMidWaveWithSeveralKinds) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
  const int one = OwnedTower(proto::TowerReference::OneRowOneColumn);
  ASSERT_NE(one, 0);
  // A wall three cells high in grid column 12 (x 400) and a lone tower further on.
  SeedLayout(account, {{one, 400, 0}, {one, 400, 40}, {one, 400, 80}, {one, 760, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  BattlePanel* panel = ShowWorld();
  ASSERT_NE(panel, nullptr);
  Frames(30);
  BattleSystem::OnStartGame();
  ASSERT_TRUE(BattleSystem::IsStartGame);
  ASSERT_NE(MonsterFactory::Instance, nullptr);

  // `faster`: the row's copy at a higher speed and with more hit points, so that it gets
  // to the wall before the towers' arrows stop it.
  auto spawn = [&](int id, bool faster = false) {
    auto row = GlobalConfig::GetPVEMonsterReference(id);
    EXPECT_TRUE(row) << id;
    if (row && faster) {
      auto copy = std::make_shared<proto::PVEMonsterReference>(*row);
      copy->set_spd(140);
      copy->set_hp(100000);
      row = copy;
    }
    Monster* m = MonsterFactory::Instance->CreateMonster(panel->monstersChild, row);
    EXPECT_NE(m, nullptr);
    if (m) MonsterSystem::Monsters.push_back(m);
    return m;
  };
  // Skeletons (ladder kind) first, so they stack at the wall; flyers and walkers after them.
  Monster* ladder1 = spawn(104, true);
  Monster* bat = spawn(103);
  Monster* gargoyle = spawn(112);
  Frames(96);
  Monster* ladder2 = spawn(104, true);
  Frames(96);
  Monster* slime = spawn(101);
  Monster* ghost = spawn(106);
  Monster* ironback = spawn(109);
  Frames(96);
  Monster* bomber = spawn(107);
  Monster* devourer = spawn(105);
  Frames(96);
  std::vector<Monster*> shown = {ladder1, ladder2, bat, gargoyle, devourer, slime, ghost, bomber, ironback};
  for (Monster* m : shown) ASSERT_NE(m, nullptr);
  // Mid-wave: both skeletons are ladder pieces at the wall's foot, the flyers are airborne.
  EXPECT_TRUE(ladder1->IsLadder);
  EXPECT_TRUE(ladder2->IsLadder);
  EXPECT_GT(bat->GetNode()->LocalPosition().y, 40);
  EXPECT_GT(gargoyle->GetNode()->LocalPosition().y, 40);

  const std::string path = SavePng("battle_monsters");
  ASSERT_FALSE(path.empty());

  // Each monster's icon is drawn where it stands: the pixel at its centre changes when the
  // monsters are hidden.
  std::vector<std::pair<int, int>> spots;
  std::vector<std::uint32_t> with;
  const int h = Renderer().Height();
  for (Monster* m : shown) {
    if (!OnBoard(m) && !m->IsLadder) continue;
    const engine::Vec2 s = engine::ui::RectTransformUtility::WorldToScreenPoint(
        m->icon->GetNode()->Position());
    spots.push_back({static_cast<int>(s.x), h - 1 - static_cast<int>(s.y)});
    with.push_back(Renderer().ReadPixel(spots.back().first, spots.back().second));
  }
  ASSERT_GE(spots.size(), 6u);
  for (Monster* m : shown) m->GetNode()->SetActive(false);
  Frames(1);
  int differ = 0;
  for (std::size_t i = 0; i < spots.size(); ++i)
    differ += Renderer().ReadPixel(spots[i].first, spots[i].second) != with[i];
  EXPECT_EQ(differ, static_cast<int>(spots.size()));
}

}  // namespace
