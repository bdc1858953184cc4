// The road builder on the hubs' own grids, and saved layout records as layout entries.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/board/road_builder.h"
#include "battle/board/tower_layout.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "engine/core/engine.h"

namespace {

Block* PutBlock(engine::Node* parent, int column, int row, bool through = false) {
  Block* b = engine::Node::Create("0", parent)->AddComponent<Block>();
  b->IsTower = true;
  b->IsThrough = through;
  BattleSystem::TowerGridList.Set(column, row, b);
  return b;
}

TEST(HubGrids, RoadIsBuiltOnTheHubsGrids) {
  engine::Engine e;
  engine::Node* towers = engine::Node::Create("Towers");
  BattleSystem::NewTowerGrid();
  Block* passable = PutBlock(towers, 9, 0, true);
  PutBlock(towers, 10, 0);
  PutBlock(towers, 10, 1);

  RoadBuilder builder(towers);
  builder.CreateRoad();
  ASSERT_TRUE(MonsterSystem::RoadGridList.Get(0, 1));
  EXPECT_FALSE(MonsterSystem::RoadGridList.Get(0, 1)->IsWall);
  EXPECT_TRUE(MonsterSystem::TowerRoadGridList.Get(10, 1)->IsTower);
  Block* ladder = BattleSystem::TowerGridList.Get(9, 0).Get();
  ASSERT_TRUE(ladder && ladder->IsLadder);
  EXPECT_EQ(ladder->GetNode()->Parent(), towers);
  auto& road = MonsterSystem::RoadGridList;
  EXPECT_TRUE(AStar::AStarWrapper::Instance().FindPath(false, road.Get(0, 1).get(), road.Get(131, 1).get(), road,
                                                       Define::RoadGridWidth, Define::RoadGridHeight));

  // The world panel shows again: a new tower grid, and the displaced block is not put into it.
  BattleSystem::NewTowerGrid();
  builder.RecoverBlocks();
  builder.ClearLadders();
  EXPECT_FALSE(BattleSystem::TowerGridList.Get(9, 0).Get());
  EXPECT_NE(BattleSystem::TowerGridList.Get(9, 0).Get(), passable);

  // The next battle's first build makes new road grids.
  auto before = MonsterSystem::RoadGridList.Get(0, 1);
  builder.isFirstCreateRoad = true;
  builder.CreateRoad();
  EXPECT_NE(MonsterSystem::RoadGridList.Get(0, 1), before);

  BattleSystem::NewTowerGrid();
  MonsterSystem::NewRoadGrids();
}

TEST(HubGrids, SavedRecordsAreLayoutEntries) {
  proto::TowerReference row;
  row.set_box_type(proto::TowerReference::TwoRowsTwoColumns);
  EmbattleTowerData saved;
  saved.TowerId = 3;
  saved.PositionX = 400.0f;
  saved.PositionY = 40.9f;  // stored whole, toward zero
  const Board::LayoutEntry e = Board::EntryOf(saved, &row);
  EXPECT_EQ(e.towerId, 3);
  EXPECT_EQ(e.boxType, 5);
  EXPECT_EQ(e.positionX, 400);
  EXPECT_EQ(e.positionY, 40);
  Board::LayoutCheck check;
  std::vector<Board::Cell> cells;
  ASSERT_TRUE(check.Accept(e, &cells));
  EXPECT_EQ(cells, (std::vector<Board::Cell>{{12, 1}, {13, 1}, {12, 2}, {13, 2}}));
  // Without its tower row the entry has no footprint and is skipped.
  EXPECT_FALSE(check.Accept(Board::EntryOf(saved, nullptr)));
}

}  // namespace
