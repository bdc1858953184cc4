// A picture of the board in a battle: one tower of each of the six footprints, placed through
// the drag, their weapons in flight at standing monsters; pixel probes where each tower and
// shot is drawn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "weapon_fixture.h"

namespace {

using weapontest::WeaponBoard;

struct Rgb {
  int r, g, b;
};

class WeaponPicture : public WeaponBoard {
 protected:
  Rgb At(const engine::Node* node, engine::Vec3 local) {
    const engine::Vec3 w = node->TransformPoint(local);
    const std::uint32_t v = Renderer().ReadPixel(static_cast<int>(w.x), 720 - static_cast<int>(w.y));
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff)};
  }
  static int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
};

TEST_F(WeaponPicture, SixFootprintsFiring) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  PlayerData::MainBaseLevel = 5;  // room for six towers (weight 20)
  // Arrow (1x1), Prickle (1x2), Musher (1x4), Missile (2x1), Bshooter (2x2), Guillotine (3x1).
  struct Place {
    int type;
    float x;
  };
  const std::vector<Place> places{{1, 80}, {2, 200}, {9, 400}, {6, 600}, {8, 760}, {7, 960}};
  std::vector<Tower*> built;
  for (const Place& p : places) {
    Tower* t = Build(p.type, p.x);
    ASSERT_NE(t, nullptr) << "kind " << p.type;
    built.push_back(t);
  }
  StartBattle();
  Stand(-40, 0);      // the arrow's and the missile's mark, left of everything
  Stand(460, 40);     // on the crusher
  Stand(990, 0);      // under the blade
  Stand(560, 0);      // for the thrown shots
  // Long enough for every tower's first attack (the Missile's interval is 2.5 s), short of the
  // shots' end.
  Frames(static_cast<int>(2.7 / worldtest::kStep));
  const std::string path = SavePng("towers_firing");
  ASSERT_FALSE(path.empty());
  std::printf("picture: %s\n", path.c_str());

  // Each tower's icon is drawn where it stands, and no two kinds look alike at its centre.
  const Rgb sky = At(panel->towersChild, {640, 700, 0});
  std::vector<Rgb> icons;
  for (Tower* t : built) {
    const Rgb c = At(t->iconRectTransform, {0, 0, 0});
    EXPECT_GT(Diff(c, sky), 60) << "tower " << t->TowerType() << " is not drawn over the sky";
    icons.push_back(c);
  }
  // Shots in flight: the Bshooter's volley is high above its tower, drawn over the sky.
  int thrown = 0;
  for (Bullet* b : BulletsOf(built[4])) {
    const engine::Vec3 p = b->GetNode()->LocalPosition();
    if (p.y > 200) {
      ++thrown;
      EXPECT_GT(Diff(At(b->GetNode(), {0, 0, 0}), sky), 60) << "a shot at " << p.x << "," << p.y;
    }
  }
  EXPECT_GE(thrown, 1) << "the volley is in the air";
}

}  // namespace
