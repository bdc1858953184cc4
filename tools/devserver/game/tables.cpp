#include "game/tables.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace devserver {

bool Tables::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file.string();
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!LoadBytes(bytes, error)) {
    *error = file.string() + ": " + *error;
    return false;
  }
  return true;
}

bool Tables::LoadBytes(const std::string& bytes, std::string* error) {
  wire::ReferenceManager data;
  if (!data.ParseFromString(bytes)) {
    *error = "not a reference-data file";
    return false;
  }
  data_ = std::move(data);
  return true;
}

std::vector<int> Tables::TowerKinds() const {
  std::set<int> kinds;
  for (const auto& row : data_.tower_res())
    if (row.tower_level() == 1) kinds.insert(row.tower_id());
  return {kinds.begin(), kinds.end()};
}

std::vector<int> Tables::PvpMonsterKinds() const {
  std::set<int> kinds;
  for (const auto& row : data_.pvp_monster_res()) kinds.insert(row.id());
  return {kinds.begin(), kinds.end()};
}

std::vector<int> Tables::Chapters() const {
  std::set<int> ids;
  for (const auto& row : data_.chapter_reward_res()) ids.insert(row.id());
  return {ids.begin(), ids.end()};
}

bool Tables::HasBuildingLevel(int type, int level) const {
  return std::any_of(data_.building_level_res().begin(), data_.building_level_res().end(),
                     [&](const auto& row) { return row.building_type() == type && row.level() == level; });
}

}  // namespace devserver
