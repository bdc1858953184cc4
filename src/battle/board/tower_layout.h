#pragma once
// Checks layout entries (the player's own saved layout, an opponent's) against the tower
// grid before their towers are made: a known footprint, every cell within the tower columns
// and rows, no cell shared with an entry accepted before. A bad entry is logged and skipped.
#include <array>
#include <string>
#include <vector>

#include "battle/board/board_geometry.h"
#include "framework/core/define_board.h"
#include "player/records/tower_data.h"
#include "proto/reference.msg.h"

namespace Board {

struct LayoutEntry {
  int towerId = 0;
  int boxType = 0;     // the tower row's footprint
  int positionX = 0;   // the tower's local x, 40 per column from column 2
  int positionY = 0;   // the tower's local y, 40 per row
};

// The entry of a saved layout record (the player's own or an opponent's), with the footprint
// of its tower row; a missing row gives no footprint, so the check skips the entry.
LayoutEntry EntryOf(const EmbattleTowerData& saved, const proto::TowerReference* row);

class LayoutCheck {
 public:
  // True when the entry can stand on the board; its cells are then taken and written to
  // `cells` (origin first, in the footprint's order). False, logged, nothing taken otherwise.
  bool Accept(const LayoutEntry& entry, std::vector<Cell>* cells = nullptr);
  // Why the last entry was refused (empty after an accepted one).
  const std::string& LastError() const { return error_; }
  bool Taken(int column, int row) const;

 private:
  std::array<bool, static_cast<std::size_t>(Define::GridWidth) * Define::GridHeight> taken_{};
  std::string error_;
};

}  // namespace Board
