#pragma once
// A battle board without the battle: an engine for the ladder objects, a tower grid, the two
// road grids and the road builder over them, and towers placed as blocks on cell objects.
// Text pictures of the grids keep expectations readable (top row first).
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "battle/board/block.h"
#include "battle/board/board_geometry.h"
#include "battle/board/footprint.h"
#include "battle/board/road_builder.h"
#include "battle/board/tower_layout.h"
#include "battle/path/astar.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "framework/core/define_board.h"
#include "proto/reference.msg.h"

namespace support {

struct PlacedTower {
  engine::Node* node = nullptr;
  std::vector<Block*> cells;  // in footprint order
};

class BoardWorld {
 public:
  BoardWorld() {
    towersChild = engine::Node::Create("Towers");
    builder.SetLadderParent(towersChild);
  }

  // A tower of footprint `boxType` with its origin cell at grid [column, row]; the cells whose
  // footprint index is in `through` are passable. Null when the layout check refuses it.
  PlacedTower* Place(int boxType, int column, int row, std::initializer_list<int> through = {}) {
    Board::LayoutEntry e{static_cast<int>(towers_.size()) + 1, boxType,
                         (column - Board::kBoardColumnOffset) * Define::PerGridWidth, row * Define::PerGridHeight};
    return PlaceEntry(e, through);
  }

  PlacedTower* PlaceEntry(const Board::LayoutEntry& e, std::initializer_list<int> through = {}) {
    std::vector<Board::Cell> cells;
    if (!check.Accept(e, &cells)) return nullptr;
    auto t = std::make_unique<PlacedTower>();
    t->node = engine::Node::Create("Tower", towersChild);
    const int index = static_cast<int>(towers_.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
      engine::Node* cellNode = engine::Node::Create(std::to_string(k), t->node);
      Block* b = cellNode->AddComponent<Block>();
      b->IsTower = true;
      b->TowerIndex = index;
      for (int th : through)
        if (th == static_cast<int>(k)) b->IsThrough = true;
      grid.Set(cells[k].column, cells[k].row, b);
      t->cells.push_back(b);
    }
    towers_.push_back(std::move(t));
    return towers_.back().get();
  }

  // A random layout of `count` towers of mixed footprints, stacked the way they fall: each
  // lands on the highest cell under its footprint. Some cells are passable.
  void RandomLayout(std::mt19937& rng, int count, double passable = 0.0) {
    std::uniform_int_distribution<int> box(1, 6);
    std::uniform_int_distribution<int> col(Board::kFirstTowerColumn + 1, Board::kLastTowerColumn - 2);
    std::bernoulli_distribution pass(passable);
    for (int n = 0; n < count; ++n) {
      const int b = box(rng);
      const Board::Footprint* fp = Board::FootprintOf(b);
      const int c = col(rng);
      int row = 0;
      for (const auto& off : fp->Cells())
        for (int r = Define::GridHeight - 1; r >= 0; --r)
          if (check.Taken(c + off.column, r)) {
            row = std::max(row, r + 1 - off.row);
            break;
          }
      if (pass(rng))
        Place(b, c, row, {0});
      else
        Place(b, c, row);
    }
  }

  void Build() { builder.CreateRoad(); }

  // Road window: '#' solid, 'o' walkable, '.' open air (a wall, not solid). Top row first.
  std::string RoadPicture(int x0, int x1, int y0, int y1) const {
    std::string s;
    for (int y = y1; y >= y0; --y) {
      for (int x = x0; x <= x1; ++x) {
        const auto& p = road.Get(x, y);
        s += builder.SolidRoadCell(x, y) ? '#' : (p && !p->IsWall ? 'o' : '.');
      }
      s += '\n';
    }
    return s;
  }
  // Tower-grid window: 'T' solid tower cell, 't' passable one, 'L' ladder, '.' empty.
  std::string TowerPicture(int x0, int x1, int y0, int y1) const {
    std::string s;
    for (int y = y1; y >= y0; --y) {
      for (int x = x0; x <= x1; ++x) {
        const Block* b = Board::LiveBlock(grid.Get(x, y));
        s += !b ? '.' : b->IsLadder ? 'L' : b->IsThrough ? 't' : 'T';
      }
      s += '\n';
    }
    return s;
  }

  engine::Engine engine;
  engine::Node* towersChild = nullptr;
  BattleSystem::TowerGrid grid{Define::GridWidth, Define::GridHeight};
  AStar::PointGrid road{Define::RoadGridWidth, Define::RoadGridHeight};
  AStar::PointGrid waypoints{Define::GridWidth, Define::GridHeight};
  RoadBuilder builder{{&grid, &road, &waypoints}, nullptr};
  Board::LayoutCheck check;

 private:
  std::vector<std::unique_ptr<PlacedTower>> towers_;
};

// A picture from lines, so expectations can be written one row per line.
inline std::string Picture(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) {
    s += r;
    s += '\n';
  }
  return s;
}

// A node-for-node copy of a grid (Parent links point into the copy), for running two
// searches on equal grids.
inline AStar::PointGrid CopyGrid(const AStar::PointGrid& src) {
  AStar::PointGrid out(src.Columns(), src.Rows());
  for (int x = 0; x < src.Columns(); ++x)
    for (int y = 0; y < src.Rows(); ++y)
      if (const auto& p = src.Get(x, y)) out.Set(x, y, std::make_shared<AStar::Point>(*p));
  for (int x = 0; x < src.Columns(); ++x)
    for (int y = 0; y < src.Rows(); ++y)
      if (const auto& p = out.Get(x, y); p && p->Parent) p->Parent = out.Get(p->Parent->X, p->Parent->Y).get();
  return out;
}

}  // namespace support
