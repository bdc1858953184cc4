// Saved towers of every footprint, built from the layout in the frame the board shows: each
// writes all of its footprint's cells into the grid, not only its first.
#include "battle/board/footprint.h"
#include "battle/factory/tower_factories.h"
#include "tower_fixture.h"

namespace {

using towertest::TowerBoard;

TEST_F(TowerBoard, SavedTowersOfEveryFootprintWriteAllTheirCells) {
  // One saved tower per footprint, side by side on the ground (x = 40 per column).
  std::vector<Saved> layout;
  std::vector<int> boxes;
  int x = 80;
  for (int box = 1; box <= 6; ++box) {
    const int id = OwnedTower(box);
    ASSERT_NE(id, 0) << "no tower kind with footprint " << box;
    layout.push_back({id, x + (box == 3 ? 40 : 0), 0});
    boxes.push_back(box);
    x += 200;
  }
  SeedLayout(account, layout);
  ASSERT_NO_FATAL_FAILURE(Relogin());
  PlayerData::MainBaseLevel = 6;
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  ASSERT_EQ(LiveTowers(), 6);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    Tower* t = BattleSystem::Towers[i].Get();
    ASSERT_NE(t, nullptr);
    const Board::Footprint* fp = Board::FootprintOf(boxes[i]);
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(t->Cells().size(), static_cast<std::size_t>(fp->count)) << "box " << boxes[i];
    const Board::Cell origin = Board::CellOfPosition(static_cast<float>(layout[i].x), 0);
    for (int k = 0; k < fp->count; ++k) {
      const Board::Cell want{origin.column + fp->offsets[k].column, origin.row + fp->offsets[k].row};
      EXPECT_EQ(t->Cells()[k], want) << "box " << boxes[i] << " cell " << k;
      const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(want.column, want.row));
      ASSERT_NE(b, nullptr) << "box " << boxes[i] << ": cell " << k << " missing from the grid";
      EXPECT_EQ(b->Tower.Get(), t);
      EXPECT_EQ(b->TowerIndex, static_cast<int>(i));
    }
  }
}

}  // namespace

namespace {

// A tower that leaves and is handed out again by its pool within one frame (the pool's check ran
// in between, as it does in the frame's update before a landing asks for the next tower) is a
// working new tower, not the one that left.
TEST_F(TowerBoard, ATowerTakenBackAndHandedOutInOneFrameIsANewTower) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  auto kind = KindWithBox(1);
  Tower* old = NewTower(kind);
  ASSERT_NE(old, nullptr);
  engine::Node* object = old->GetNode();
  auto* pool = Tower1Row1ColumnFactory::Instance ? Tower1Row1ColumnFactory::Instance->pool : nullptr;
  ASSERT_NE(pool, nullptr);
  // In one frame: it leaves, the pool takes it back, and new towers are asked for until the pool
  // hands that object out again.
  BattleSystem::OnRestoreTower();
  pool->CheckRestore();
  Tower* again = nullptr;
  std::vector<engine::Ref<Tower>> made;
  for (int k = 0; k < 4 && !again; ++k) {
    Tower* t = Tower1Row1ColumnFactory::Instance->CreateTower(kind, panel->towers, panel->towersChild,
                                                              panel->foreBulletsChild, panel->backBulletsChild,
                                                              {40.0f * (10 + 2 * k), 760, 0});
    ASSERT_NE(t, nullptr);
    made.emplace_back(t);
    if (t->GetNode() == object) again = t;
  }
  ASSERT_NE(again, nullptr) << "the pool never handed the object out again";
  EXPECT_NE(again, old);
  EXPECT_TRUE(again->IsAlive());
  engine::Ref<Tower> handle(again);
  Frames(1);
  ASSERT_TRUE(handle.Get()) << "the new tower went with the old component at the end of the frame";
  EXPECT_EQ(object->GetComponents<Tower>().size(), 1u);
  EXPECT_TRUE(handle->IsBeingPlaced());
  // It has its events: the registry of live towers holds it, not the one that left.
  const auto& live = Tower::Registry();
  EXPECT_NE(std::find(live.begin(), live.end(), handle.Get()), live.end());
  EXPECT_EQ(std::find(live.begin(), live.end(), old), live.end());
  // And it leaves like any tower still being placed.
  BattleSystem::OnRestoreTower();
  EXPECT_TRUE(handle->isRestore);
}

}  // namespace
