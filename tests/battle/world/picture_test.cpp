// The world panel as a player sees it, drawn offscreen: the home base with a saved layout, and
// a PVE battle with monsters on the board. The PNGs land under <build>/screens/; the probes
// read the pixels that show the main base, its hit points and the monsters.
#include "world_fixture.h"

namespace {

using worldtest::WorldPanel;

struct Rgb {
  int r, g, b;
};

class WorldPicture : public WorldPanel {
 protected:
  void Enter() {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    std::vector<Saved> layout;
    int x = 480;  // the towers stand right of the middle, the monsters walk up to them
    for (int box : {1, 2, 4, 5, 6, 3}) {
      const int id = OwnedTower(box);
      if (!id) continue;
      const int w = box == 2 || box == 5 ? 80 : box == 3 ? 160 : 40;
      layout.push_back({id, box == 3 ? x + 40 : x, 0});
      x += w + 40;
    }
    ASSERT_GE(layout.size(), 2u);
    SeedLayout(account, layout);
    Sql("UPDATE accounts SET custom = 3 WHERE id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    PlayerData::CurrentCustom = 3;
    panel = ShowWorld();
    ASSERT_NE(panel, nullptr);
    Frames(3);
  }
  // The pixel under a point of a node (its local frame), screen y down.
  Rgb At(engine::Node* node, engine::Vec3 local) {
    const engine::Vec3 w = node->TransformPoint(local);
    const std::uint32_t v = Renderer().ReadPixel(static_cast<int>(w.x), 720 - static_cast<int>(w.y));
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff)};
  }
  engine::Node* Bar() { return panel->bases->Find("HpBar"); }
  static bool Greenish(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }
  static bool Dark(Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80; }

  BattlePanel* panel = nullptr;
};

TEST_F(WorldPicture, HomeBaseWithItsLayout) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_FALSE(SavePng("world_home").empty());
  // The main base: grey stone walls where the road ends, its bar full and green.
  engine::Node* base = panel->bases->Find("MainBaseButton");
  ASSERT_NE(base, nullptr);
  int stone = 0;
  for (int x = -40; x <= 40; x += 20)
    for (int y = -30; y <= 30; y += 15) {
      const Rgb c = At(base, {static_cast<float>(x), static_cast<float>(y), 0});
      stone += std::abs(c.r - c.b) < 30 && c.r > 130 && c.r < 210;
    }
  EXPECT_GE(stone, 8) << "grey walls of the main base";
  EXPECT_TRUE(Greenish(At(Bar(), {55, 0, 0})));
  EXPECT_TRUE(Greenish(At(Bar(), {-55, 0, 0})));
  // Every tower of the layout stands on the board, on screen, apart from the buildings' column.
  const engine::Vec3 column = base->Position();
  for (const auto& ref : BattleSystem::Towers) {
    Tower* t = ref.Get();
    ASSERT_NE(t, nullptr);
    const engine::Vec3 p = t->GetNode()->Position();
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.x, column.x - 60);
    EXPECT_GT(p.y, 0);
  }
}

TEST_F(WorldPicture, PveBattleWithMonstersOnTheBoard) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  BattleSystem::OnStartGame();
  // Level 3 sends a monster every 2 s; at 10 s five walk on the left of the towers.
  Frames(64 * 10 + 8);
  ASSERT_GE(MonsterSystem::Monsters.size(), 3u);
  // The base lost half its hit points: the bar's right half is empty.
  PlayerSystem::OnRefreshMainBaseHp(PlayerData::MainBaseHp / 2);
  Frames(1);
  ASSERT_FALSE(SavePng("world_battle").empty());
  EXPECT_TRUE(Greenish(At(Bar(), {-40, 0, 0})));
  EXPECT_FALSE(Greenish(At(Bar(), {40, 0, 0})));
  // Each walking monster is drawn where it stands: its icon's slime green, on the screen.
  int seen = 0;
  for (const auto& ref : MonsterSystem::Monsters) {
    Monster* m = ref.Get();
    if (!m || m->GetNode()->Position().x < 8) continue;  // still entering at the left edge
    engine::Node* icon = m->GetNode()->Find("Icon");
    ASSERT_NE(icon, nullptr);
    const Rgb c = At(icon, {0, -8, 0});
    EXPECT_TRUE(Greenish(c)) << c.r << "," << c.g << "," << c.b;
    ++seen;
  }
  EXPECT_GE(seen, 3);
}

}  // namespace
