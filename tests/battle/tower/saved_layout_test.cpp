// Saved towers of every footprint, built from the layout in the frame the board shows: each
// writes all of its footprint's cells into the grid, not only its first.
#include "battle/board/footprint.h"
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
