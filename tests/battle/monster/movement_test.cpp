// Monster movement by kind on small boards drawn as text: the waypoint cells a monster
// crosses, the frames it takes to the main base, the damage it does there; re-pathing when a
// tower lands on its way; flying lanes; the special kinds acting on the towers they reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/monster_fixture.h"

namespace {

using support::MonsterBoard;
using MT = proto::MonsterType;
using TT = proto::TowerReference::TowerType;

std::string CellText(Board::Cell c) { return std::to_string(c.column) + "," + std::to_string(c.row); }

// The cells a monster crosses, each once in a row, until it leaves the board or time is up.
struct Trail {
  std::vector<std::string> cells;
  int frames = 0;       // frames until it left the board (-1: never)
  bool left = false;
  std::string Text(std::size_t from = 0, std::size_t count = 1000) const {
    std::string s;
    for (std::size_t i = from; i < cells.size() && i < from + count; ++i) s += (s.empty() ? "" : " ") + cells[i];
    return s;
  }
  bool Has(const std::string& c) const {
    for (const auto& x : cells)
      if (x == c) return true;
    return false;
  }
};

Trail Follow(MonsterBoard& b, Monster* m, int limit) {
  Trail t;
  auto note = [&] {
    const std::string c = CellText(MonsterBoard::CellOf(m));
    if (t.cells.empty() || t.cells.back() != c) t.cells.push_back(c);
  };
  note();
  t.frames = -1;
  for (int f = 1; f <= limit; ++f) {
    b.Frames(1);
    if (!MonsterBoard::OnBoard(m)) {
      t.frames = f;
      t.left = true;
      break;
    }
    note();
  }
  return t;
}

std::string Row0(int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += (s.empty() ? "" : " ") + std::to_string(c) + ",0";
  return s;
}

struct WalkCase {
  const char* name;
  std::vector<const char*> board;  // from grid column 2, top row first
  MT kind;
  std::string cells;  // crossed cells, from the entry
  int frames;         // to the main base (or to leaving the board); -1 never within the limit
  int baseDamage;
};

class Walk : public MonsterBoard, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walk, CrossesTheExpectedCellsToTheBase) {
  const WalkCase& wc = GetParam();
  if (!wc.board.empty()) {
    std::vector<const char*> rows = wc.board;
    // Draw takes an initializer list; build row by row instead.
    const int h = static_cast<int>(rows.size());
    for (int k = 0; k < h; ++k)
      for (int i = 0; rows[k][i]; ++i)
        if (rows[k][i] == '#') Solid(Board::kFirstTowerColumn + i, h - 1 - k);
  }
  Build();
  Monster* m = Spawn(support::PveRow(wc.kind));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetNode()->LocalPosition(), (engine::Vec3{-80, 0, 0}));
  Trail t = Follow(*this, m, 700);
  EXPECT_EQ(t.Text(), wc.cells);
  if (wc.frames < 0) {
    EXPECT_FALSE(t.left);
  } else {
    EXPECT_NEAR(t.frames, wc.frames, 1);
  }
  EXPECT_EQ(baseDamage, wc.baseDamage);
  EXPECT_EQ(MonsterSystem::AttackTowerMonsterCount, wc.baseDamage ? 1 : 0);
  if (t.left) {
    // The pool takes it back at its next check.
    Frames(1);
    EXPECT_FALSE(m->GetNode()->ActiveSelf());
  }
}

// 40 units a cell at 80 a second: 16 frames of 1/32 s per cell.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Walk,
    ::testing::Values(
        WalkCase{"NormalEmptyBoard", {}, MT::Normal, Row0(0, 32), 32 * 16, 7},
        WalkCase{"NormalOverOneTower",
                 {"........#"},
                 MT::Normal,
                 Row0(0, 9) + " 9,1 10,1 11,1 11,0 " + Row0(12, 32),
                 34 * 16,
                 7},
        WalkCase{"NormalOverAWallOfTwo",
                 {"........#", "........#"},
                 MT::Normal,
                 Row0(0, 9) + " 9,1 9,2 10,2 11,2 11,1 11,0 " + Row0(12, 32),
                 36 * 16,
                 7},
        // None walks to its first waypoint and stays there.
        WalkCase{"NoneStopsAtTheFirstWaypoint", {}, MT::None, "0,0 1,0", -1, 0},
        // Devour, through and bomb monsters on an empty board walk like Normal ones.
        WalkCase{"DevourEmptyBoard", {}, MT::Devour, Row0(0, 32), 32 * 16, 7},
        WalkCase{"LadderEmptyBoard", {}, MT::Ladder, Row0(0, 32), 32 * 16, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonsterBoard, FlyingMonsterFliesItsLaneToTheBase) {
  BattleSystem::Battle = Define::Battle::PVP;
  Build();
  Monster* m = Spawn(support::PvpRow(MT::Flying));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetNode()->LocalPosition(), (engine::Vec3{-100, 380, 0}));
  // The lane falls from row 40 to row 1 and climbs again: flight points, target end first.
  ASSERT_EQ(m->newPath.size(), 130u);
  EXPECT_EQ(m->newPath.back()->X, 1);
  EXPECT_EQ(m->newPath.back()->Y, 39);
  EXPECT_EQ(m->newPath[m->newPath.size() - 39]->Y, 1);  // column 39
  EXPECT_EQ(m->newPath[m->newPath.size() - 40]->Y, 2);
  EXPECT_EQ(m->pathIndex, 129);
  float lowest = 1e9f;
  int frames = FramesUntil(
      [&] {
        lowest = std::min(lowest, m->GetNode()->LocalPosition().y);
        return !OnBoard(m);
      },
      1000);
  // Column 0 to 2 (two diagonal cells, 12 frames), then 128 diagonal cells of 6 frames.
  EXPECT_NEAR(frames, 12 + 128 * 6, 1);
  EXPECT_EQ(lowest, -10.0f);  // flight row 1
  EXPECT_EQ(baseDamage, 7);
  EXPECT_EQ(m->direction, Define::Direction::Right);  // a flyer never turns
}

TEST_F(MonsterBoard, FlyingMonsterKeepsItsLaneWhenTheRoadIsRebuilt) {
  Build();
  Monster* m = Spawn(support::PveRow(MT::Flying));
  Frames(20);
  const auto path = m->newPath;
  const int index = m->pathIndex;
  Solid(6, 0);
  BattleSystem::OnRecreateRoad();
  EXPECT_EQ(m->newPath, path);
  EXPECT_EQ(m->pathIndex, index);
}

TEST_F(MonsterBoard, WalkerRepathsWhenATowerLandsOnItsWay) {
  Build();
  Monster* m = Spawn(support::PveRow(MT::Normal));
  Frames(5 * 16);  // at column 5
  EXPECT_EQ(CellOf(m).column, 5);
  Solid(12, 0);
  BattleSystem::OnRecreateRoad();
  EXPECT_EQ(rebuilds, 1);
  Trail t = Follow(*this, m, 700);
  EXPECT_TRUE(t.left);
  EXPECT_TRUE(t.Has("12,1"));
  EXPECT_FALSE(t.Has("12,0"));
  EXPECT_EQ(t.Text(0, 3), "5,0 6,0 7,0");
  EXPECT_EQ(baseDamage, 7);
}

TEST_F(MonsterBoard, DevourMonsterEatsTheTowerItReaches) {
  Build();
  Tower* tw = PlaceTower(support::TowerRow(TT::Arrow), 10, 0);
  Build();
  std::vector<Tower*> eaten;
  BattleSystem::EventTowerDevourAttacked.Subscribe(this, [&](Tower* t) { eaten.push_back(t); });
  Monster* m = Spawn(support::PveRow(MT::Devour));
  Trail t = Follow(*this, m, 700);
  BattleSystem::EventTowerDevourAttacked.UnsubscribeOwner(this);
  ASSERT_EQ(eaten.size(), 1u);
  EXPECT_EQ(eaten[0], tw);
  EXPECT_EQ(t.Text(), Row0(0, 9));  // it reaches the tower from the cell on its left
  EXPECT_TRUE(m->isDevourTower);
  EXPECT_TRUE(m->Restore());
  EXPECT_EQ(baseDamage, 0);
}

TEST_F(MonsterBoard, DevourMonsterEatsTwoTowersInReachAtOnce) {
  Tower* a = PlaceTower(support::TowerRow(TT::Arrow), 10, 0);
  // A second tower standing where the first does (its block out of the way): both are in
  // reach of the same arrival.
  Tower* b = PlaceTower(support::TowerRow(TT::Arrow), 20, 10);
  b->GetNode()->SetLocalPosition(a->GetNode()->LocalPosition());
  Build();
  std::vector<Tower*> eaten;
  BattleSystem::EventTowerDevourAttacked.Subscribe(this, [&](Tower* t) {
    eaten.push_back(t);
    t->IsDevoured = true;
  });
  Monster* m = Spawn(support::PveRow(MT::Devour));
  FramesUntil([&] { return !OnBoard(m); }, 700);
  BattleSystem::EventTowerDevourAttacked.UnsubscribeOwner(this);
  EXPECT_EQ(eaten, (std::vector<Tower*>{a, b}));
}

TEST_F(MonsterBoard, DevourMonsterWalksOnPastATowerItCannotEat) {
  auto hard = support::TowerRow(TT::Arrow);
  hard->set_atk_tower(0);
  Tower* a = PlaceTower(hard, 10, 0);
  // An edible tower after it in the list, in reach of the same arrivals: never looked at.
  Tower* b = PlaceTower(support::TowerRow(TT::Arrow), 20, 10);
  b->GetNode()->SetLocalPosition(a->GetNode()->LocalPosition());
  Build();
  int eaten = 0;
  BattleSystem::EventTowerDevourAttacked.Subscribe(this, [&](Tower*) { ++eaten; });
  Monster* m = Spawn(support::PveRow(MT::Devour));
  FramesUntil([&] { return !OnBoard(m); }, 900);
  BattleSystem::EventTowerDevourAttacked.UnsubscribeOwner(this);
  EXPECT_EQ(eaten, 0);
  EXPECT_EQ(baseDamage, 7);
}

TEST_F(MonsterBoard, BombMonsterBlowsUpTheTowerAndGoesBackLater) {
  Tower* tw = PlaceTower(support::TowerRow(TT::Arrow), 10, 0);
  Build();
  std::vector<Tower*> bombed;
  BattleSystem::EventTowerBombAttacked.Subscribe(this, [&](Tower* t) { bombed.push_back(t); });
  Monster* m = Spawn(support::PveRow(MT::Bomb));
  FramesUntil([&] { return !OnBoard(m); }, 700);
  BattleSystem::EventTowerBombAttacked.UnsubscribeOwner(this);
  ASSERT_EQ(bombed, (std::vector<Tower*>{tw}));
  EXPECT_TRUE(m->isBomb);
  EXPECT_FALSE(m->Restore());
  const engine::Vec3 at = m->GetNode()->LocalPosition();
  Frames(9);  // 0.28 s
  EXPECT_FALSE(m->Restore());
  EXPECT_EQ(m->GetNode()->LocalPosition(), at);  // it stands while it blows up
  Frames(2);  // 0.34 s
  EXPECT_TRUE(m->Restore());
  EXPECT_EQ(baseDamage, 0);
}

TEST_F(MonsterBoard, ThroughMonsterMakesTheTowerPassableWithItsProgress) {
  Tower* tw = PlaceTower(support::TowerRow(TT::Arrow), 10, 0);
  Build();
  struct Call {
    Tower* t;
    int progress, time;
  };
  std::vector<Call> calls;
  BattleSystem::EventTowerThroughAttacked.Subscribe(this, [&](Tower* t, int p, int ms) { calls.push_back({t, p, ms}); });
  auto row = std::make_shared<proto::PVEMonsterReference>(*support::PveRow(MT::Through));
  row->set_through_time(3000);
  Monster* m = Spawn(GlobalConfig::Ref<proto::PVEMonsterReference>(row));
  FramesUntil([&] { return !OnBoard(m); }, 700);
  BattleSystem::EventTowerThroughAttacked.UnsubscribeOwner(this);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].t, tw);
  EXPECT_EQ(calls[0].time, 3000);
  // At waypoint [9, 0]: the tenth of a path whose length is the monster's own.
  EXPECT_EQ(calls[0].progress, static_cast<int>(m->newPath.size()) - m->pathIndex);
  EXPECT_EQ(m->newPath[m->pathIndex - 1]->X, 9);
  EXPECT_TRUE(m->Restore());
}

TEST_F(MonsterBoard, MonstersFurtherAlongKeepTheirPathsWhenATowerTurnsPassable) {
  Build();
  Monster* ahead = Spawn(support::PveRow(MT::Normal));
  Frames(8 * 16);
  Monster* behind = Spawn(support::PveRow(MT::Normal));
  Frames(16);
  const auto aheadPath = ahead->newPath;
  const int aheadProgress = static_cast<int>(ahead->newPath.size()) - ahead->pathIndex;
  const int behindProgress = static_cast<int>(behind->newPath.size()) - behind->pathIndex;
  ASSERT_GT(aheadProgress, behindProgress);
  // Something blocks the way; only the monster behind the passing point searches again.
  Solid(20, 0);
  BattleSystem::OnRecreateThroughRoad(behindProgress + 1);
  EXPECT_EQ(ahead->newPath, aheadPath);
  bool climbs = false;
  for (const auto& p : behind->newPath) climbs |= p->X == 20 && p->Y == 1;
  EXPECT_TRUE(climbs);
}

TEST_F(MonsterBoard, FacingFollowsTheWayAndNamesTheSurfaceBelow) {
  Solid(10, 0);
  Build();
  Monster* m = Spawn(support::PveRow(MT::Normal));
  std::vector<Define::Direction> seen;
  FramesUntil([&] {
    if (seen.empty() || seen.back() != m->direction) seen.push_back(m->direction);
    return !OnBoard(m);
  });
  using D = Define::Direction;
  EXPECT_EQ(seen, (std::vector<D>{D::Right, D::Up, D::Right, D::Down, D::Right}));
}

}  // namespace
