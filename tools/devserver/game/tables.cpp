/*
 * Decodes the reference file into one protobuf message and answers questions about its rows. Load
 * reads the bytes and hands them to LoadBytes, which fills data_; the other methods only read it,
 * so a load must come first or they see empty tables. The lookups are linear scans with no index.
 * The row pointers handed out point into data_ and stop being valid when another load replaces it.
 */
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
  // Replaced only after the whole parse succeeded, so a failed load keeps the tables that were
  // there before.
  data_ = std::move(data);
  return true;
}

std::vector<int> Tables::TowerKinds() const {
  // The set drops duplicate ids and keeps them sorted, which gives the ascending order callers are
  // promised.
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

namespace devserver {

namespace {

// Returns the first row that matches, so with duplicate keys the earlier row wins. The loop must
// bind by reference: the address returned has to be that of the row in the table, not of a local
// copy.
template <typename Rows, typename Pred>
auto FindRow(const Rows& rows, Pred pred) -> decltype(&*rows.begin()) {
  for (const auto& row : rows)
    if (pred(row)) return &row;
  return nullptr;
}

}  // namespace

const wire::TowerReference* Tables::Tower(int towerId, int level) const {
  return FindRow(data_.tower_res(), [&](const auto& r) { return r.tower_id() == towerId && r.tower_level() == level; });
}

// The last test makes type 0 find nothing: a row with no condition type set reads as 0 and must
// not pass for an upgrade.
const wire::ConditionReference* Tables::Upgrade(int type, int level) const {
  return FindRow(data_.condition_res(),
                 [&](const auto& r) { return r.condition_type() == type && r.level() == level && r.condition_type() != 0; });
}

const wire::ConditionReference* Tables::Training(int monsterId) const {
  return FindRow(data_.condition_res(), [&](const auto& r) { return r.id() == monsterId; });
}

const wire::BuildingLevelReference* Tables::BuildingLevel(int type, int level) const {
  return FindRow(data_.building_level_res(),
                 [&](const auto& r) { return r.building_type() == type && r.level() == level; });
}

const wire::PVPMonsterReference* Tables::PvpMonster(int id) const {
  return FindRow(data_.pvp_monster_res(), [&](const auto& r) { return r.id() == id; });
}

const wire::PVEMonsterReference* Tables::PveMonster(int id) const {
  return FindRow(data_.pve_monster_res(), [&](const auto& r) { return r.id() == id; });
}

const wire::ShopReference* Tables::Shop(int id) const {
  return FindRow(data_.shop_res(), [&](const auto& r) { return r.id() == id; });
}

const wire::DropReference* Tables::Drop(int id) const {
  return FindRow(data_.drop_res(), [&](const auto& r) { return r.id() == id; });
}

const wire::ChapterRewardReference* Tables::ChapterReward(int chapter) const {
  return FindRow(data_.chapter_reward_res(), [&](const auto& r) { return r.id() == chapter; });
}

int Tables::SettlementDrop(int custom) const {
  const auto* row = FindRow(data_.settlement_res(), [&](const auto& r) { return r.custom() == custom; });
  return row ? row->drop_id() : 0;
}

int Tables::ItemType(int itemId) const {
  const auto* row = FindRow(data_.item_res(), [&](const auto& r) { return r.id() == itemId; });
  return row ? row->item_type() : 0;
}

// Starts from 0, so an empty wave table gives 0.
int Tables::LastCustom() const {
  int last = 0;
  for (const auto& r : data_.wave_res()) last = std::max(last, r.custom());
  return last;
}

// Adds up rows, as one monster can appear in several of them: rows with counts 5 and 3 give 8, and
// no match gives 0.
int Tables::WaveMonsters(int custom, int monsterId) const {
  int n = 0;
  for (const auto& r : data_.wave_res())
    if (r.custom() == custom && r.monster_id() == monsterId) n += r.monster_count();
  return n;
}

}  // namespace devserver
