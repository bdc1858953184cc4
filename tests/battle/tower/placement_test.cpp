// The drag through the real pointer path, the caps per footprint, the refusals, the fall one
// cell a frame and the landing with its grid cells and saved entry.
#include "tower_fixture.h"

namespace {

using towertest::TowerBoard;

struct Caps {
  int box;
  int right;  // column when dragged far to the right
  int left;   // column when dragged far to the left
};

class TowerDrag : public TowerBoard, public ::testing::WithParamInterface<Caps> {};

TEST_P(TowerDrag, EachFootprintStopsAtItsColumnCapsAndLandsOnTheGround) {
  const Caps c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  auto kind = KindWithBox(c.box);
  ASSERT_TRUE(kind) << "no tower kind with footprint " << c.box;
  Tower* t = NewTower(kind);
  ASSERT_NE(t, nullptr);
  const float y0 = t->Position().y;
  EXPECT_EQ(t->Position().x, 720);
  ASSERT_FALSE(Global::IsClickPlaxButton()) << "the drag height is over a button";

  Press(720, kAirY);
  MoveTo(4000, kAirY);
  EXPECT_EQ(BattleSystem::RoundedX, c.right);
  EXPECT_EQ(t->Position().x, 40.0f * c.right);
  EXPECT_EQ(t->Position().y, y0) << "the drag moves sideways only";
  MoveTo(-4000, kAirY);
  EXPECT_EQ(BattleSystem::RoundedX, c.left);
  EXPECT_EQ(t->Position().x, 40.0f * c.left);
  // Every cell stays on the usable columns at both caps.
  for (const auto& cell : t->Cells()) {
    EXPECT_GE(cell.column, 2);
    EXPECT_LE(cell.column, 31);
  }
  MoveTo(40.0f * c.right + 10, kAirY);  // within the cell: cut towards zero
  EXPECT_EQ(t->Position().x, 40.0f * c.right);
  Release(40.0f * c.right + 10, kAirY);
  EXPECT_TRUE(t->isCanMove);
  Settle();
  EXPECT_TRUE(t->IsMoveComplete);
  EXPECT_EQ(t->TowerIndex, 0);
  int lowest = 99;
  for (const auto& cell : t->Cells()) lowest = std::min(lowest, cell.row);
  EXPECT_EQ(lowest, 0) << "lands on the ground";
  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 1u);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[0]->PositionX, 40.0f * c.right);
  for (const auto& cell : t->Cells()) {
    const Block* b = Board::LiveBlock(BattleSystem::TowerGridList.Get(cell.column, cell.row));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Tower.Get(), t);
    EXPECT_TRUE(b->IsTower);
  }
}

INSTANTIATE_TEST_SUITE_P(Footprints, TowerDrag,
                         ::testing::Values(Caps{1, 29, 0}, Caps{2, 28, 0}, Caps{3, 27, 1}, Caps{4, 29, 0},
                                           Caps{5, 28, 0}, Caps{6, 29, 0}),
                         [](const auto& info) { return "Box" + std::to_string(info.param.box); });

TEST_F(TowerBoard, FallsOneCellAFrameAndLandsWithTheNextNumber) {
  const int one = OwnedTower(1);
  ASSERT_NE(one, 0);
  SeedLayout(account, {{one, 0, 0}, {one, 80, 0}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  ASSERT_EQ(BattleSystem::TowerCount, 2);
  Tower* t = NewTower(KindWithBox(1));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Position().y, 760);
  int shakes = 0, refreshes = 0;
  PlayerSystem::EventShakeScreen.Subscribe(this, [&] { ++shakes; });
  BattleSystem::EventRefreshTower.Subscribe(this, [&](auto) { ++refreshes; });

  Press(730, kAirY);
  MoveTo(730, kAirY);
  engine::input::Pointer::InjectUp(Screen(730, kAirY));
  std::vector<float> ys;
  for (int i = 0; i < 25 && !t->IsMoveComplete; ++i) {
    Frames(1);
    ys.push_back(t->Position().y);
  }
  // The release frame takes the first step; then one cell a frame down to the ground.
  std::vector<float> want;
  for (float y = 720; y >= 0; y -= 40) want.push_back(y);
  want.push_back(0);  // the step below the ground fails: it lands where it is
  EXPECT_EQ(ys, want);
  EXPECT_TRUE(t->isPlace);
  EXPECT_FALSE(t->IsCanPlace);
  EXPECT_EQ(t->TowerIndex, 2);
  EXPECT_EQ(BattleSystem::TowerCount, 3);
  EXPECT_EQ(shakes, 1);
  EXPECT_EQ(refreshes, 1);
  ASSERT_EQ(PlayerSystem::EmbattleTowerDatas.size(), 3u);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[2]->PositionX, 720);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[2]->PositionY, 0);
  EXPECT_EQ(PlayerSystem::EmbattleTowerDatas[2]->TowerIndex, 2);
  EXPECT_EQ(BattleSystem::Towers[2].Get(), t);
  // The panel made the next tower of the same kind to place.
  ASSERT_EQ(BattleSystem::Towers.size(), 4u);
  EXPECT_TRUE(BattleSystem::Towers[3].Get()->IsBeingPlaced());
  PlayerSystem::EventShakeScreen.UnsubscribeOwner(this);
  BattleSystem::EventRefreshTower.UnsubscribeOwner(this);
}

TEST_F(TowerBoard, LandsOnTheTowersBelow) {
  const int one = OwnedTower(1);
  SeedLayout(account, {{one, 720, 0}, {one, 720, 40}});
  ASSERT_NO_FATAL_FAILURE(Relogin());
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(5));  // two by two, over the stack and the empty column right of it
  ASSERT_NE(t, nullptr);
  DropAt(720);
  Settle();
  EXPECT_EQ(t->Position().y, 80);
  EXPECT_EQ(GridPicture(19, 22, 0, 3),
            ".22.\n"
            ".22.\n"
            ".1..\n"
            ".0..\n");
}

TEST_F(TowerBoard, NoDragNorFallOutsideTheTutorialsPlacementStep) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(1));
  ASSERT_NE(t, nullptr);
  for (int step : {0, 2, 4, 10, 15}) {
    PlayerData::GuideStep = step;
    Press(720, kAirY);
    MoveTo(200, kAirY);
    EXPECT_EQ(t->Position().x, 720) << "step " << step;
    Release(200, kAirY);
    Frames(3);
    EXPECT_FALSE(t->isCanMove) << "step " << step;
    EXPECT_EQ(t->Position().y, 760) << "step " << step;
  }
  int guideRefreshes = 0;
  PlayerSystem::EventRefreshGuideStep.Subscribe(this, [&] { ++guideRefreshes; });
  PlayerData::GuideStep = 3;
  DropAt(200);
  Settle();
  EXPECT_TRUE(t->IsMoveComplete);
  EXPECT_EQ(t->Position().x, 200);
  EXPECT_EQ(PlayerData::GuideStep, 4);
  EXPECT_EQ(guideRefreshes, 1);
  PlayerSystem::EventRefreshGuideStep.UnsubscribeOwner(this);
}

TEST_F(TowerBoard, ReleaseRefusedAtTheMainBasesWeightLimit) {
  // Main base level 1 carries weight 6; Treasure (12) weighs 1 and Bshooter (8) 4.
  const auto base = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::MainBase, 1);
  ASSERT_TRUE(base);
  ASSERT_EQ(base->tower_weight(), 6);
  std::vector<Saved> six;
  for (int i = 0; i < 6; ++i) six.push_back({112, 40 * i, 0});
  SeedLayout(account, six);
  ASSERT_NO_FATAL_FAILURE(Relogin());
  PlayerData::MainBaseLevel = 1;
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  ASSERT_EQ(BattleSystem::TowerCount, 6);
  Tower* t = NewTower(KindOf(8));
  ASSERT_NE(t, nullptr);
  DropAt(800);
  Frames(3);
  EXPECT_FALSE(t->isCanMove) << "placed weight 6 of 6: the tower keeps hanging";
  EXPECT_EQ(t->Position().y, 720);
  // One below the limit: it falls, though its own weight goes past it.
  BattleSystem::OnDestroyTower(5);
  Settle();
  DropAt(800);
  EXPECT_TRUE(t->isCanMove);
  Settle();
  EXPECT_TRUE(t->IsMoveComplete);
  EXPECT_EQ(BattleSystem::TowerCount, 6);
}

TEST_F(TowerBoard, ACellOutsideTheGridIsNoValidPlace) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard());
  Tower* t = NewTower(KindWithBox(2));
  ASSERT_NE(t, nullptr);
  t->GetNode()->SetLocalPosition({40 * 30, 760, 0});  // its right cell in column 33
  EXPECT_FALSE(t->ValidMove());
  t->GetNode()->SetLocalPosition({40 * 29, 760, 0});
  EXPECT_TRUE(t->ValidMove());
  t->GetNode()->SetLocalPosition({40 * 29, 840, 0});  // row 21
  EXPECT_FALSE(t->ValidMove());
}

}  // namespace
