// Falling again and the lists: destroyed and bombed towers, stacks that come down lowest first,
// a devoured tower that still comes down, and resets racing a landing.
#include "tower_fixture.h"

namespace {

using towertest::TowerBoard;

class TowerFalls : public TowerBoard {
 protected:
  // The tower standing in the layout with that number.
  static Tower* Placed(int index) {
    for (const auto& r : BattleSystem::Towers)
      if (Tower* t = r.Get(); t && t->isPlace && t->TowerIndex == index) return t;
    return nullptr;
  }
  // Every placed tower's number equals its place in both lists, and its cells hold its blocks.
  static void ExpectListsInStep() {
    int placed = 0;
    for (const auto& r : BattleSystem::Towers)
      if (Tower* t = r.Get(); t && t->TowerIndex >= 0) {
        EXPECT_EQ(t->TowerIndex, placed) << "tower list out of order";
        ASSERT_LT(placed, static_cast<int>(PlayerSystem::EmbattleTowerDatas.size()));
        const auto& e = PlayerSystem::EmbattleTowerDatas[static_cast<std::size_t>(placed)];
        EXPECT_EQ(e->TowerIndex, placed);
        EXPECT_EQ(e->PositionX, t->Position().x);
        EXPECT_EQ(e->PositionY, t->Position().y);
        for (const auto& c : t->Cells()) {
          const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(c.column, c.row));
          EXPECT_TRUE(b && b->Tower.Get() == t) << "cell " << c.column << "," << c.row;
        }
        ++placed;
      }
    EXPECT_EQ(placed, BattleSystem::TowerCount);
    EXPECT_EQ(static_cast<int>(PlayerSystem::EmbattleTowerDatas.size()), placed);
  }
};

TEST_F(TowerFalls, DestroyRenumbersAndTheTowersAboveComeDown) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 0, 0}, {one, 400, 0}, {one, 400, 40}, {one, 400, 80}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* top = Placed(3);
  BattleSystem::OnDestroyTower(1);
  EXPECT_EQ(top->TowerIndex, 2);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[2]->TowerIndex, 2);
  Settle();
  EXPECT_EQ(Placed(1)->Position().y, 0);
  EXPECT_EQ(top->Position().y, 40);
  EXPECT_EQ(GridPicture(11, 13, 0, 2),
            "...\n"
            ".2.\n"
            ".1.\n");
  ExpectListsInStep();
}

TEST_F(TowerFalls, AStackMadeTopFirstLandsBottomUp) {
  // The towers of the column were made top first, so they take their frames top first too;
  // they must still land one on another, never in the same cells.
  const int one = OwnedTower(1);
  const int two = OwnedTower(2);  // one row, two columns
  ASSERT_NE(two, 0);
  SeedLayout(account, {{one, 400, 160}, {one, 400, 120}, {two, 400, 80}, {one, 440, 40}, {one, 400, 40}, {one, 400, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  ASSERT_EQ(BattleSystem::TowerCount, 6);
  BattleSystem::OnDestroyTower(5);  // the ground cell under the stack
  Settle();
  EXPECT_EQ(GridPicture(12, 13, 0, 4),
            "..\n"
            "0.\n"
            "1.\n"
            "22\n"
            "43\n");
  ExpectListsInStep();
}

TEST_F(TowerFalls, ADevouredTowerStillComesDown) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 400, 0}, {one, 400, 40}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* upper = Placed(1);
  BattleSystem::OnTowerDevourAttacked(upper);
  int checks = 0;
  BattleSystem::EventRecreateRoad.Subscribe(this, [&] { ++checks; });
  BattleSystem::OnTowerBombAttacked(Placed(0));
  Frames(1);  // the bombed tower explodes and leaves
  Settle();
  EXPECT_TRUE(upper->IsMoveComplete) << "the devoured tower must land, or the board waits for it";
  EXPECT_EQ(upper->Position().y, 0);
  EXPECT_TRUE(upper->IsDevoured);
  Frames(1);
  EXPECT_EQ(checks, 1) << "the panel rebuilds the road once every tower has landed";
  BattleSystem::EventRecreateRoad.UnsubscribeOwner(this);
}

TEST_F(TowerFalls, ABombLeavesTheHangingTowerWhereItIs) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 400, 0}, {one, 400, 40}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* hanging = NewTower(KindWithBox(1));
  ASSERT_NE(hanging, nullptr);
  BattleSystem::OnTowerBombAttacked(Placed(0));
  Frames(30);
  EXPECT_EQ(hanging->Position().y, 760);
  EXPECT_FALSE(hanging->IsCanAgainMove);
  EXPECT_EQ(hanging->TowerIndex, -1);
}

TEST_F(TowerFalls, AResetWhileATowerFallsKeepsTheListsInStep) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 0, 0}, {one, 40, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(1));
  DropAt(400);
  ASSERT_TRUE(t->isCanMove);
  Frames(3);
  // The HUD's reset button, while the tower is on its way down.
  BattleSystem::OnResetTower();
  PlayerSystem::SendKeepEmbattle(true);
  EXPECT_EQ(BattleSystem::TowerCount, 0);
  Settle();
  ASSERT_TRUE(t->IsMoveComplete);
  EXPECT_EQ(t->TowerIndex, 0);
  ASSERT_FALSE(BattleSystem::Towers.empty());
  EXPECT_EQ(BattleSystem::Towers[0].Get(), t);
  ExpectListsInStep();
  EXPECT_EQ(GridPicture(2, 3, 0, 0), "..\n") << "the reset towers' cells are empty";
}

TEST_F(TowerFalls, AResetBeforeTheDropThenALandingKeepsTheListsInStep) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 0, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(1));
  // The reset empties the tower list under the tower still hanging from the pointer.
  BattleSystem::OnResetTower();
  PlayerSystem::SendKeepEmbattle(true);
  DropAt(400);
  Settle();
  ASSERT_TRUE(t->IsMoveComplete);
  ExpectListsInStep();
  // A second tower after it takes the next number.
  Tower* next = BattleSystem::Towers.back().Get();
  ASSERT_TRUE(next && next->IsBeingPlaced());
  DropAt(400);
  Settle();
  EXPECT_EQ(next->TowerIndex, 1);
  EXPECT_EQ(next->Position().y, 40);
  ExpectListsInStep();
}

TEST_F(TowerFalls, ALandingThenAResetEmptiesEverything) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(1));
  DropAt(400);
  Settle();
  ASSERT_TRUE(t->IsMoveComplete);
  BattleSystem::OnResetTower();
  PlayerSystem::SendKeepEmbattle(true);
  Frames(2);
  EXPECT_TRUE(PlayerSystem::EmbattleTowerDatas.empty());
  EXPECT_EQ(BattleSystem::TowerCount, 0);
  EXPECT_EQ(GridPicture(0, 32, 0, 20).find_first_not_of(".\n"), std::string::npos);
  for (const auto& r : BattleSystem::Towers) EXPECT_FALSE(r.Get() && r.Get()->isPlace);
}

TEST_F(TowerFalls, SelectingAnotherKindWhileOneFallsKeepsTheFallingTower) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(1));
  DropAt(400);
  ASSERT_TRUE(t->isCanMove);
  Tower* other = NewTower(KindWithBox(2));  // the tower list's selection: restore, then refresh
  ASSERT_NE(other, nullptr);
  Settle();
  EXPECT_TRUE(t->IsMoveComplete);
  EXPECT_EQ(t->TowerIndex, 0);
  ExpectListsInStep();
}

TEST_F(TowerFalls, APassableSpellEndsAfterItsTimeAndRebuildsWithTheSameProgress) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 400, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = Placed(0);
  std::vector<int> rebuilds;
  BattleSystem::EventRecreateThroughRoad.Subscribe(this, [&](int p) { rebuilds.push_back(p); });
  BattleSystem::OnTowerThroughAttacked(t, 7, 3000);
  EXPECT_TRUE(Board::LiveBlock(BattleSystem::TowerGridList.Get(12, 0))->IsThrough);
  Frames(static_cast<int>(3.0 / worldtest::kStep) - 2);
  EXPECT_TRUE(t->IsThrough);
  Frames(3);
  EXPECT_FALSE(t->IsThrough);
  EXPECT_FALSE(Board::LiveBlock(BattleSystem::TowerGridList.Get(12, 0))->IsThrough);
  EXPECT_EQ(rebuilds, (std::vector<int>{7, 7}));
  BattleSystem::EventRecreateThroughRoad.UnsubscribeOwner(this);
}

}  // namespace
