#pragma once
// The reference data the client also reads (res/bins/reference.bytes), decoded with the server's
// own table classes, with the lookups the rules need.
#include <filesystem>
#include <string>
#include <vector>

#include "tables.pb.h"

namespace devserver {

class Tables {
 public:
  // Reads and decodes `file`; false with the reason when it cannot.
  bool Load(const std::filesystem::path& file, std::string* error);
  // Decodes the file's bytes.
  bool LoadBytes(const std::string& bytes, std::string* error);

  const wire::ReferenceManager& All() const { return data_; }

  // Tower kinds (the rows' tower_id) that have a level-1 row, ascending.
  std::vector<int> TowerKinds() const;
  // PVP monster kinds (row ids), ascending.
  std::vector<int> PvpMonsterKinds() const;
  // Chapter ids of the chapter-reward table, ascending.
  std::vector<int> Chapters() const;
  // True when the building-level table has a row for (type, level).
  bool HasBuildingLevel(int type, int level) const;

 private:
  wire::ReferenceManager data_;
};

}  // namespace devserver
