#pragma once
// What a tower reads from its row beside plain numbers: the centre of its attack area and the
// turn of its icon by facing, and which of its cells are passable. Kept apart from the
// component so the rules can be checked on rows alone.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "framework/core/define.h"
#include "proto/messages.h"

namespace TowerConfig {

struct Facing {
  std::optional<float> rotation;        // icon turn in degrees; none: left as it is
  std::optional<engine::Vec3> center;   // centre of the attack area; none: left as it is
  std::string error;                    // a bad centre text or a missing list element
};

// By the row's `direction_type` and the tower's facing. A centre element that is missing or no
// number leaves the centre as it is and says why.
Facing FacingOf(const proto::TowerReference& row, Define::Direction direction);

struct PassableCells {
  std::vector<std::string> names;  // cell object names that are passable
  std::string error;               // the group the tower needs is missing
  bool Contains(const std::string& name) const;
};

// The passable cells from `box_through` ("0,1|2"): group 0, except for a ShiftCage, which uses
// group 0 facing Up, group 1 facing Left and none otherwise.
PassableCells PassableOf(const std::string& boxThrough, int towerType, Define::Direction direction);

// A decimal number, or none for a text that is not one whole.
std::optional<float> ParseNumber(const std::string& text);
// The k-th comma-separated element as a number, or none.
std::optional<float> ListElement(const std::string& list, int k);

}  // namespace TowerConfig
