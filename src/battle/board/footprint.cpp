#include "battle/board/footprint.h"

#include "proto/reference.msg.h"

namespace Board {

namespace {

using R = proto::TowerReference;

constexpr std::array<Footprint, 6> kFootprints{{
    {R::OneRowOneColumn, 1, {{{0, 0}}}},
    {R::OneRowTwoColumns, 2, {{{0, 0}, {1, 0}}}},
    // Four wide: one cell left of the origin, so the drag keeps it within columns 2..31.
    {R::OneRowFourColumns, 4, {{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}}},
    {R::TwoRowsOneColumn, 2, {{{0, 0}, {0, 1}}}},
    {R::TwoRowsTwoColumns, 4, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
    {R::ThreeRowsOneColumn, 3, {{{0, 0}, {0, 1}, {0, 2}}}},
}};

}  // namespace

const Footprint* FootprintOf(int boxType) {
  for (const auto& f : kFootprints)
    if (f.boxType == boxType) return &f;
  return nullptr;
}

}  // namespace Board
