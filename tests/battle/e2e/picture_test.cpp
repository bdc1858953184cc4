// A PVE battle from the HUD in mid-wave, as a picture: eight tower kinds, seven of them firing
// (arrows, rocks, poison, thrown shots, bubbles, the blade and the frozen needle) at walkers on
// the road, flyers in the air and climbers on a ladder at a tower's wall. The frame is taken the
// first time all of these are on screen at once; probes check that the flyers and the shots in
// the sky are drawn.
#include <cstdlib>

#include "battle/factory/monster_factory.h"
#include "battle/weapon/bullet.h"
#include "battle_fixture.h"

namespace {

using e2etest::kSecond;
using MT = proto::MonsterType;

struct Rgb {
  int r, g, b;
};

class MidWave : public e2etest::WholeBattle {
 protected:
  Rgb At(engine::Vec2 screen) {
    const std::uint32_t v = Renderer().ReadPixel(static_cast<int>(screen.x), 720 - static_cast<int>(screen.y));
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff)};
  }
  static int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

  // Whether the HUD's tower list or tower panel covers that screen point.
  bool UnderTheHud(engine::Vec2 screen) const {
    for (const char* part : {"Towers", "TowerInfo"}) {
      engine::Node* n = hud->GetNode()->Find(part);
      auto* rt = n && n->ActiveInHierarchy() ? engine::ui::RectTransform::Of(n) : nullptr;
      if (!rt) continue;
      const auto c = rt->GetWorldCorners();
      const float m = 40;  // a monster's picture around its centre
      if (screen.x >= c[0].x - m && screen.x <= c[2].x + m && screen.y >= c[0].y - m && screen.y <= c[2].y + m)
        return true;
    }
    return false;
  }

  struct Scene {
    std::vector<Monster*> walkers, flyers, climbers;
    std::vector<Bullet*> shots;
  };
  Scene Look() const {
    Scene s;
    for (const auto& r : MonsterSystem::Monsters) {
      Monster* m = r.Get();
      if (!m || m->isPlayDead || !m->GetNode()->ActiveInHierarchy() || !m->Row()) continue;
      const MT kind = m->Row()->etype;
      if (kind == MT::Flying && m->GetNode()->LocalPosition().y > 120 && !UnderTheHud(m->GetNode()->Position().xy()))
        s.flyers.push_back(m);
      if (kind == MT::Ladder && (m->IsLadder || m->GetNode()->LocalPosition().y > 20)) s.climbers.push_back(m);
      if (kind == MT::Normal && m->GetNode()->LocalPosition().y < 20) s.walkers.push_back(m);
    }
    for (engine::Node* layer : {World()->foreBulletsChild, World()->backBulletsChild})
      for (Bullet* b : layer->GetComponentsInChildren<Bullet>())
        if (!b->isRestore && b->Tower.Get()) s.shots.push_back(b);
    return s;
  }
};

TEST_F(MidWave, TowersFiringAtWalkersFlyersAndClimbers) {
  // Eight kinds within a level-6 main base's weight of 25: a boulder two cells high on the left,
  // where nothing shoots yet, for the climbers' ladder; the shooters from the middle on, the rock
  // dropper on top of the blade's tower.
  battlesim::Layout layout;
  layout.baseLevel = 6;
  layout.towers = {{120, 1, 200, 0}, {101, 1, 560, 0},   {105, 1, 640, 0},    {116, 1, 720, 0, 4},
                   {107, 1, 840, 0}, {103, 1, 840, 120}, {121, 1, 920, 0, 1}, {108, 1, 1000, 0}};
  ASSERT_NO_FATAL_FAILURE(EnterWith(layout, [&](const std::string& id) {
    Sql("UPDATE accounts SET custom = 1 WHERE id = " + id);
    for (std::size_t i = 0; i < layout.towers.size(); ++i) {
      const auto& t = layout.towers[i];
      const std::string n = std::to_string(i);
      Sql("INSERT INTO embattle (account_id, position, tower_id, tower_index, direction, x, y) VALUES (" + id + ", " +
          n + ", " + std::to_string(t.towerId) + ", " + n + ", " + std::to_string(t.direction ? t.direction : 1) +
          ", " + std::to_string(t.x) + ", " + std::to_string(t.y) + ")");
    }
  }));
  PlayerData::CurrentCustom = 1;
  ASSERT_EQ(Board(), Placed(layout));
  ExpectEveryCellInTheGrid();
  ASSERT_NO_FATAL_FAILURE(TapAndWait("WaveStartButton"));
  ASSERT_TRUE(BattleSystem::IsStartGame);
  // Level 1's waves bring the walkers. Which levels bring flyers and climbers is the tables'
  // tuning, so the picture adds them itself, made by the panel's own monster factory from the
  // table's first rows of those kinds, while the first wave walks: three climbers (the first
  // becomes a ladder piece at the boulder's foot, the others climb it) and two flyers.
  auto firstOf = [](MT kind) -> GlobalConfig::Ref<proto::PVEMonsterReference> {
    for (const auto& r : GlobalConfig::pveMonsterList)
      if (r && static_cast<MT>(r->etype()) == kind) return r;
    return nullptr;
  };
  const auto climber = firstOf(MT::Ladder), flyer = firstOf(MT::Flying);
  ASSERT_TRUE(climber && flyer) << "the monster table has no climber or no flyer";
  ASSERT_TRUE(PlayUntil([] { return !MonsterSystem::Monsters.empty(); }, 30));
  auto add = [&](const GlobalConfig::Ref<proto::PVEMonsterReference>& row) {
    Monster* m = MonsterFactory::Instance->CreateMonster(World()->monstersChild, row);
    ASSERT_NE(m, nullptr);
    MonsterSystem::Monsters.push_back(m);
  };
  for (int k = 0; k < 3; ++k) {
    ASSERT_NO_FATAL_FAILURE(add(climber));
    Frames(2 * kSecond);
  }
  for (int k = 0; k < 2; ++k) {
    ASSERT_NO_FATAL_FAILURE(add(flyer));
    Frames(kSecond);
  }

  Scene s;
  const bool seen = PlayUntil(
      [&] {
        s = Look();
        return !s.walkers.empty() && !s.flyers.empty() && !s.climbers.empty() && s.shots.size() >= 3;
      },
      240);
  ASSERT_TRUE(seen) << "never walkers, flyers, climbers and shots at once: " << s.walkers.size() << " walking, "
                    << s.flyers.size() << " flying, " << s.climbers.size() << " climbing, " << s.shots.size()
                    << " shots";
  const std::string path = SavePng("e2e_pve_midwave");
  ASSERT_FALSE(path.empty());
  std::printf("picture: %s\n", path.c_str());

  // The sky behind the flyers, far from everything; each flyer and each shot above the towers
  // that the HUD leaves in view is drawn over it.
  const Rgb sky = At(Screen(640, 780));
  for (Monster* m : s.flyers) {
    const engine::Vec3 p = m->GetNode()->LocalPosition();
    EXPECT_GT(Diff(At(Screen(p.x, p.y)), sky), 60) << "a flyer at " << p.x << "," << p.y << " is not drawn";
  }
  for (Bullet* b : s.shots) {
    const engine::Vec3 w = b->GetNode()->Position();
    const engine::Vec3 board = World()->towersChild->InverseTransformPoint(w);
    // In front of the towers and the hills there is no plain sky to compare with.
    if (board.y < 200 || UnderTheHud(w.xy())) continue;
    EXPECT_GT(Diff(At(w.xy()), sky), 60) << "a shot at " << board.x << "," << board.y << " is not drawn";
  }
}

}  // namespace
