/*
 * Decides which entries of a layout may stand on the board, first come, first served. EntryOf
 * turns a saved record into an entry, and Accept tests it against the cells marked by the entries
 * accepted before it on the same LayoutCheck. The order of the calls therefore settles which of
 * two overlapping towers stays. No method frees a cell, so checking another layout from scratch
 * takes a new LayoutCheck.
 */
#include "battle/board/tower_layout.h"

#include <fmt/format.h>

#include "battle/board/footprint.h"
#include "framework/core/mdebug.h"

namespace Board {

namespace {

bool InTowerArea(Cell c) {
  return c.column >= kFirstTowerColumn && c.column <= kLastTowerColumn && c.row >= 0 && c.row <= kTopTowerRow;
}

// Column-major: one row up is the next index, one column right is GridHeight further. There is no
// range check here, so callers test the cell first.
std::size_t IndexOf(Cell c) { return static_cast<std::size_t>(c.column) * Define::GridHeight + c.row; }

}  // namespace

LayoutEntry EntryOf(const EmbattleTowerData& saved, const proto::TowerReference* row) {
  return {saved.TowerId, row ? row->box_type() : 0, EmbattleTowerData::WholeUnits(saved.PositionX),
          EmbattleTowerData::WholeUnits(saved.PositionY)};
}

bool LayoutCheck::Taken(int column, int row) const {
  Cell c{column, row};
  return column >= 0 && row >= 0 && column < Define::GridWidth && row < Define::GridHeight && taken_[IndexOf(c)];
}

bool LayoutCheck::Accept(const LayoutEntry& entry, std::vector<Cell>* cells) {
  error_.clear();
  if (cells) cells->clear();
  const Footprint* fp = FootprintOf(entry.boxType);
  if (!fp) {
    error_ = fmt::format("layout: tower {} has an unknown footprint {}, skipped", entry.towerId, entry.boxType);
  } else {
    const Cell origin = CellOfPosition(static_cast<float>(entry.positionX), static_cast<float>(entry.positionY));
    std::array<Cell, 4> own{};
    int n = 0;
    for (const Cell& off : fp->Cells()) {
      const Cell c{origin.column + off.column, origin.row + off.row};
      // Must come before the lookup in taken_, because IndexOf would turn a cell off the grid into
      // a wrong index.
      if (!InTowerArea(c)) {
        error_ = fmt::format("layout: tower {} at ({}, {}) reaches outside the grid, skipped", entry.towerId,
                             entry.positionX, entry.positionY);
        break;
      }
      if (taken_[IndexOf(c)]) {
        error_ = fmt::format("layout: tower {} at ({}, {}) overlaps an earlier tower in cell [{}, {}], skipped",
                             entry.towerId, entry.positionX, entry.positionY, c.column, c.row);
        break;
      }
      own[n++] = c;
    }
    // Cells are marked only once all of them have passed, so an entry refused at its last cell
    // leaves taken_ and `cells` untouched.
    if (error_.empty()) {
      for (int k = 0; k < n; ++k) {
        taken_[IndexOf(own[k])] = true;
        if (cells) cells->push_back(own[k]);
      }
      return true;
    }
  }
  MDebug::LogError(error_);
  return false;
}

}  // namespace Board
