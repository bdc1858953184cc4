// Ladder monsters at the foot of a wall: claiming ladder cells, stacking as pieces, the road
// rebuilt on each claim, and the walkers after them crossing over the pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/monster_fixture.h"

namespace {

using support::MonsterBoard;
using MT = proto::MonsterType;

class LadderWall : public MonsterBoard {
 protected:
  void SetUp() override {
    MonsterBoard::SetUp();
    // A wall three cells high in column 12: ladders stand at [11, 0] and [11, 1].
    Draw({"..........#", "..........#", "..........#"});
    Build();
    ASSERT_TRUE(MonsterSystem::TowerRoadGridList.Get(11, 0)->IsLadder);
    ASSERT_TRUE(MonsterSystem::TowerRoadGridList.Get(11, 1)->IsLadder);
    ASSERT_FALSE(MonsterSystem::TowerRoadGridList.Get(11, 2)->IsLadder);
  }

  std::vector<std::string> Visit(Monster* m, int limit = 900) {
    std::vector<std::string> cells;
    for (int f = 0; f < limit && OnBoard(m); ++f) {
      const Board::Cell c = CellOf(m);
      const std::string s = std::to_string(c.column) + "," + std::to_string(c.row);
      if (cells.empty() || cells.back() != s) cells.push_back(s);
      Frames(1);
    }
    return cells;
  }
  static bool Has(const std::vector<std::string>& v, const char* c) {
    for (const auto& x : v)
      if (x == c) return true;
    return false;
  }
};

TEST_F(LadderWall, LadderMonstersStackAndTheRoadIsRebuiltOnEachClaim) {
  Monster* first = Spawn(support::PveRow(MT::Ladder));
  FramesUntil([&] { return first->IsLadder; }, 400);
  ASSERT_TRUE(first->IsLadder);
  EXPECT_FALSE(first->isCanFindPath);
  EXPECT_EQ(rebuilds, 1);
  // It claims the foot of the wall from the cell before it, and slides in.
  EXPECT_EQ(CellOf(first), (Board::Cell{10, 0}));
  EXPECT_EQ(first->endPoint->X, 11);
  EXPECT_EQ(first->direction, Define::Direction::Right);
  // The claimed ladder is solid in the road built on the claim: the foot's road cells.
  EXPECT_TRUE(builder->SolidRoadCell(45, 1));
  EXPECT_TRUE(builder->SolidRoadCell(48, 4));
  // It stays on the board, counted among the monsters.
  Frames(60);
  EXPECT_TRUE(OnBoard(first));
  EXPECT_EQ(CellOf(first), (Board::Cell{11, 0}));

  Monster* second = Spawn(support::PveRow(MT::Ladder));
  FramesUntil([&] { return second->IsLadder; }, 600);
  ASSERT_TRUE(second->IsLadder);
  EXPECT_EQ(rebuilds, 2);
  // It climbed the first piece and holds the ladder cell above it.
  Frames(30);
  EXPECT_EQ(CellOf(second), (Board::Cell{11, 1}));
  EXPECT_TRUE(builder->SolidRoadCell(45, 5));

  // The next walker crosses over the two pieces and the wall to the base.
  Monster* walker = Spawn(support::PveRow(MT::Normal));
  std::vector<std::string> cells = Visit(walker);
  EXPECT_FALSE(OnBoard(walker));
  EXPECT_EQ(baseDamage, 7);
  EXPECT_FALSE(Has(cells, "11,0"));
  EXPECT_FALSE(Has(cells, "11,1"));
  EXPECT_TRUE(Has(cells, "11,2"));
  EXPECT_TRUE(Has(cells, "12,3"));
  // Ladder pieces stay: two monsters left on the board.
  EXPECT_EQ(MonsterSystem::Monsters.size(), 2u);
}

TEST_F(LadderWall, LadderMonsterFacingLeftOrDownNeverClaims) {
  Monster* m = Spawn(support::PveRow(MT::Ladder));
  // Arriving on the foot facing down: it walks on.
  m->direction = Define::Direction::Down;
  m->GetNode()->SetLocalPosition(MonsterSystem::TowerRoadGridList.Get(11, 0)->Position);
  m->endPoint = MonsterSystem::TowerRoadGridList.Get(11, 0);
  m->CheckLadderDistance(m->endPoint->Position);
  EXPECT_FALSE(m->IsLadder);
  EXPECT_FALSE(MonsterSystem::TowerRoadGridList.Get(11, 0)->IsMonster);
  m->direction = Define::Direction::Left;
  m->CheckLadderDistance(m->endPoint->Position);
  EXPECT_FALSE(m->IsLadder);
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(LadderWall, ApieceSlidesDownWhenTheCellBelowFrees) {
  Monster* first = Spawn(support::PveRow(MT::Ladder));
  FramesUntil([&] { return first->IsLadder; }, 400);
  Monster* second = Spawn(support::PveRow(MT::Ladder));
  FramesUntil([&] { return second->IsLadder; }, 600);
  Frames(30);
  ASSERT_EQ(CellOf(second), (Board::Cell{11, 1}));
  // The lower piece goes (it died): the upper one slides down into its cell.
  first->PlayDeadAnimator();
  Frames(40);
  EXPECT_EQ(CellOf(second), (Board::Cell{11, 0}));
  EXPECT_TRUE(second->IsLadder);
}

}  // namespace
