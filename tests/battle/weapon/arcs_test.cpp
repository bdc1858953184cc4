// The two thrown shots under the engine's physics: the Bshooter's volley rises and falls back
// beside the tower, spread evenly; the bubble drifts the way its tower faces and rises; both go
// back after 5 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "weapon_fixture.h"

namespace {

using weapontest::WeaponBoard;
using D = Define::Direction;

class Arcs : public WeaponBoard {
 protected:
  void SetUp() override {
    WeaponBoard::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenBoard());
  }
  struct Track {
    engine::Vec3 start;
    float apexY = -1e9f;
    float apexTime = 0;
    engine::Vec3 last;
    float life = 0;
  };
  // Fires one volley at a monster far off the shots' way and follows every shot.
  std::vector<Track> Follow(Tower* t, float monsterX) {
    StartBattle();
    Stand(monsterX, 0);
    std::map<Bullet*, Track> tracks;
    float clock = 0;
    for (int f = 0; f < static_cast<int>(8 / worldtest::kStep); ++f) {
      Frames(1);
      clock += static_cast<float>(worldtest::kStep);
      for (Bullet* b : BulletsOf(t)) {
        auto [it, fresh] = tracks.try_emplace(b);
        Track& tr = it->second;
        const engine::Vec3 p = b->GetNode()->LocalPosition();
        if (fresh) tr.start = b->startPosition;
        if (p.y > tr.apexY) {
          tr.apexY = p.y;
          tr.apexTime = tr.life;
        }
        tr.last = p;
        tr.life += static_cast<float>(worldtest::kStep);
      }
      if (clock > 1 && tracks.size() >= static_cast<std::size_t>(t->Row()->bullet_count())) {
        // Only the first volley: no new shots join after it.
        t->time = -100;
      }
    }
    std::vector<Track> out;
    for (auto& [b, tr] : tracks) out.push_back(tr);
    std::sort(out.begin(), out.end(), [](const Track& a, const Track& b) { return a.last.x < b.last.x; });
    return out;
  }
};

TEST_F(Arcs, TheBshootersVolleyRisesAndFallsBackBesideTheTower) {
  Tower* t = Build(8, 400);  // three shots
  ASSERT_NE(t, nullptr);
  auto shots = Follow(t, 400 - 250);
  ASSERT_EQ(shots.size(), 3u);
  for (const Track& s : shots) {
    EXPECT_NEAR(s.apexY - s.start.y, 440, 30) << "the apex in board units (450 without the physics step)";
    EXPECT_NEAR(s.apexTime, 1.07, 0.1);
    EXPECT_NEAR(s.life, 5, 0.1) << "goes back at its 5 s end";
    EXPECT_LT(s.last.y, s.start.y - 400) << "falls on past the ground (it is no monster's floor)";
  }
  // Even spread: the middle shot straight up, the others mirrored.
  EXPECT_NEAR(shots[1].last.x, shots[1].start.x, 1);
  EXPECT_NEAR(shots[0].last.x - shots[0].start.x, -(shots[2].last.x - shots[2].start.x), 1);
  EXPECT_LT(shots[0].last.x, shots[0].start.x - 100);
}

struct BubbleCase {
  D facing;
  int side;  // -1 left, 0 none, 1 right
};

class Bubbles : public Arcs, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(Bubbles, TheBubbleDriftsTheWayItsTowerFacesAndRises) {
  const BubbleCase c = GetParam();
  Tower* t = Build(16, 400, c.facing);
  ASSERT_NE(t, nullptr);
  if (c.side == 0) {
    // Facing Up the factory does not place the bubble: it starts where its pooled object was,
    // which for a fresh one is the layer's origin, and gets no push.
  }
  const float centreX = t->Position().x + t->Center.x;
  auto shots = Follow(t, centreX + (c.side >= 0 ? 150.0f : -150.0f));
  ASSERT_GE(shots.size(), 1u);
  const Track& s = shots.front();
  EXPECT_NEAR(s.life, 5, 0.1);
  const float dx = s.last.x - s.start.x;
  if (c.side == 0)
    EXPECT_NEAR(dx, 0, 1);
  else
    EXPECT_NEAR(dx * static_cast<float>(c.side), 180.0f * 5, 20) << "180 units a second sideways";
  EXPECT_GT(s.last.y - s.start.y, 5000) << "rises under gravity x -3";
}

INSTANTIATE_TEST_SUITE_P(Facings, Bubbles,
                         ::testing::Values(BubbleCase{D::Right, 1}, BubbleCase{D::Left, -1}, BubbleCase{D::Up, 0}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.facing)); });

}  // namespace
