#pragma once
// What the client needs of the reference data: keys unique where a lookup takes the first match,
// every level, building level, condition and text that the game asks for present, and every row a
// row names existing. Each problem is one message naming file, line, row and field.
#include <string>
#include <vector>

#include "table_model.h"

namespace contentc {

// Text ids that the client's screens, tips and tutorial show.
const std::vector<int>& UsedTextIds();

void CheckTables(const DataSet& data, std::vector<std::string>& errors);

}  // namespace contentc
