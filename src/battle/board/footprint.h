#pragma once
// The cells of each tower footprint (`box_type`), as offsets in tower cells from the tower's
// origin cell. The offsets are ours: they agree with the drag caps, the spawn heights and
// the bomb offsets (docs/battle.md). The cell objects of a tower template are named "0".."3"
// in this order.
#include <array>
#include <span>

#include "battle/board/board_geometry.h"

namespace Board {

struct Footprint {
  int boxType = 0;
  int count = 0;
  std::array<Cell, 4> offsets{};
  std::span<const Cell> Cells() const { return {offsets.data(), static_cast<std::size_t>(count)}; }
};

// The footprint of a `box_type`, or null for a value no tower has.
const Footprint* FootprintOf(int boxType);

}  // namespace Board
