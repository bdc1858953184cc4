/*
 * Holds the process-wide reference tables: a binary file is decoded in one go, its rows are
 * appended to static lists, and lookups scan those lists for the first match. AnalyzeBin only
 * appends, so a reload has to call InitBin first; otherwise the old rows stay in front and keep
 * winning the lookups. Nothing here locks, so loading must not overlap with lookups on another
 * thread.
 */
#include "data/tables/global_config.h"

#include <exception>
#include <limits>
#include <string>

#include "data/codec/varint.h"
#include "engine/log/log.h"

namespace {

// Each entry is dereferenced before matching, so the lists must not hold null pointers.
template <class Row, class Match>
GlobalConfig::Ref<Row> First(const GlobalConfig::List<Row>& list, Match match) {
  for (const auto& row : list) {
    if (match(*row)) return row;
  }
  return nullptr;
}

// The insert turns each pointer into one to a const row and shares the decoded object instead of
// copying it, which lets the rows outlive the root they were decoded into.
template <class Row>
void Take(GlobalConfig::List<Row>& list, const std::vector<std::shared_ptr<Row>>& rows) {
  list.insert(list.end(), rows.begin(), rows.end());
}

}  // namespace

// A reference from GetWaveList or GetShopList stays valid and then sees an empty list, but
// iterators into the old contents do not survive.
void GlobalConfig::InitBin() {
  levelList = {};
  languageList = {};
  towerList = {};
  pvpMonsterList = {};
  pveMonsterList = {};
  waveList = {};
  dropList = {};
  itemList = {};
  vipList = {};
  buildingLevelList = {};
  conditionList = {};
  shopList = {};
}

bool GlobalConfig::AnalyzeBin(std::span<const std::uint8_t> bytes) {
  // The size is passed to Parse as a signed 32-bit number; 3,000,000,000 bytes would arrive there
  // as -1,294,967,296.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    engine::log::Error("reference data: file of " + std::to_string(bytes.size()) + " bytes is too large");
    return false;
  }
  // The rows are decoded into a root of their own and reach the lists only when the whole file
  // decoded, so a damaged file leaves no half-read tables behind.
  proto::ReferenceManager root;
  // Failure comes in two forms, a false result and a CodecError, and both must end before the
  // first Take. Other exceptions pass through to the caller.
  try {
    if (!root.Parse(bytes, 0, static_cast<std::int32_t>(bytes.size()))) {
      engine::log::Error("reference data: damaged file (" + std::to_string(bytes.size()) + " bytes), no table loaded");
      return false;
    }
  } catch (const CodecError& e) {
    engine::log::Error(std::string("reference data: file cut short, no table loaded: ") + e.what());
    return false;
  }
  Take(levelList, root.level_res_list());
  Take(languageList, root.language_res_list());
  Take(towerList, root.tower_res_list());
  Take(pvpMonsterList, root.pvp_monster_res_list());
  Take(pveMonsterList, root.pve_monster_res_list());
  Take(waveList, root.wave_res_list());
  Take(dropList, root.drop_res_list());
  Take(itemList, root.item_res_list());
  Take(vipList, root.vip_res_list());
  Take(buildingLevelList, root.building_level_res_list());
  Take(conditionList, root.condition_res_list());
  Take(shopList, root.shop_res_list());
  return true;
}

GlobalConfig::Ref<proto::LanguageReference> GlobalConfig::GetLanguageReference(int id) {
  return First(languageList, [&](const proto::LanguageReference& r) { return r.id() == id; });
}

GlobalConfig::Ref<proto::TowerReference> GlobalConfig::GetTowerReference(int id, int level) {
  return First(towerList, [&](const proto::TowerReference& r) { return r.tower_id() == id && r.tower_level() == level; });
}

GlobalConfig::List<proto::TowerReference> GlobalConfig::GetTowerList(int id) {
  List<proto::TowerReference> rows;
  for (const auto& r : towerList) {
    if (r->tower_id() == id) rows.push_back(r);
  }
  return rows;
}

// Counts rows, not distinct wave numbers: rows with waves 1, 2 and 2 for one custom give 3, and an
// unknown custom gives 0.
int GlobalConfig::GetWaveCount(int custom) {
  int n = 0;
  for (const auto& r : waveList) {
    if (r->custom() == custom) ++n;
  }
  return n;
}

// The list is mutable, so a change made through this reference is seen by every later wave lookup
// and count.
GlobalConfig::List<proto::WaveReference>& GlobalConfig::GetWaveList() { return waveList; }

GlobalConfig::Ref<proto::WaveReference> GlobalConfig::GetWaveReference(int custom, int wave) {
  return First(waveList, [&](const proto::WaveReference& r) { return r.custom() == custom && r.wave() == wave; });
}

GlobalConfig::Ref<proto::PVPMonsterReference> GlobalConfig::GetPVPMonsterReference(int monsterId) {
  return First(pvpMonsterList, [&](const proto::PVPMonsterReference& r) { return r.id() == monsterId; });
}

GlobalConfig::Ref<proto::PVEMonsterReference> GlobalConfig::GetPVEMonsterReference(int monsterId) {
  return First(pveMonsterList, [&](const proto::PVEMonsterReference& r) { return r.id() == monsterId; });
}

GlobalConfig::Ref<proto::BuildingLevelReference> GlobalConfig::GetBuildingLevelReference(
    proto::BuildingLevelReference::BuildingType buildingType, int level) {
  return First(buildingLevelList, [&](const proto::BuildingLevelReference& r) {
    // The row keeps its type as a plain integer, so the enum is cast for the comparison; a number
    // in the file that matches no enumerator is simply not found.
    return r.building_type() == static_cast<std::int32_t>(buildingType) && r.level() == level;
  });
}

GlobalConfig::Ref<proto::ConditionReference> GlobalConfig::GetConditionReference(int conditionType, int level) {
  return First(conditionList, [&](const proto::ConditionReference& r) {
    return r.condition_type() == conditionType && r.level() == level;
  });
}

GlobalConfig::Ref<proto::ConditionReference> GlobalConfig::GetConditionReference(int id) {
  return First(conditionList, [&](const proto::ConditionReference& r) { return r.id() == id; });
}

GlobalConfig::List<proto::ShopReference>& GlobalConfig::GetShopList() { return shopList; }
