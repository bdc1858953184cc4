#pragma once
// The table store: the reference-data tables for the whole process, filled at start-up from
// res/bins/reference.bytes and read-only afterwards. Every lookup scans one list from its first
// row and returns the first row whose keys all match; a miss is an empty pointer, which callers
// check and log. Rows are shared, so holders keep the rows of an older load alive after a reload.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "proto/messages.h"

class GlobalConfig {
 public:
  template <class Row>
  using Ref = std::shared_ptr<const Row>;
  template <class Row>
  using List = std::vector<Ref<Row>>;

  // The twelve kept tables, each in file order. The settlement and chapter-reward tables are
  // decoded and dropped.
  static inline List<proto::LevelReference> levelList;
  static inline List<proto::LanguageReference> languageList;
  static inline List<proto::TowerReference> towerList;
  static inline List<proto::PVPMonsterReference> pvpMonsterList;
  static inline List<proto::PVEMonsterReference> pveMonsterList;
  static inline List<proto::WaveReference> waveList;
  static inline List<proto::DropReference> dropList;
  static inline List<proto::ItemReference> itemList;
  static inline List<proto::VipReference> vipList;
  static inline List<proto::BuildingLevelReference> buildingLevelList;
  static inline List<proto::ConditionReference> conditionList;
  static inline List<proto::ShopReference> shopList;

  // Replaces each list by a new empty one.
  static void InitBin();
  // Decodes a whole reference-data file and appends its rows to the lists. A file that does not
  // decode whole (cut short, damaged) appends nothing, is logged, and gives false.
  static bool AnalyzeBin(std::span<const std::uint8_t> bytes);

  static Ref<proto::LanguageReference> GetLanguageReference(int id);
  static Ref<proto::TowerReference> GetTowerReference(int id, int level);
  // Every level row of one tower kind, in table order (a new list).
  static List<proto::TowerReference> GetTowerList(int id);
  static int GetWaveCount(int custom);
  // The store's own wave list, not a copy.
  static List<proto::WaveReference>& GetWaveList();
  static Ref<proto::WaveReference> GetWaveReference(int custom, int wave);
  static Ref<proto::PVPMonsterReference> GetPVPMonsterReference(int monsterId);
  static Ref<proto::PVEMonsterReference> GetPVEMonsterReference(int monsterId);
  static Ref<proto::BuildingLevelReference> GetBuildingLevelReference(
      proto::BuildingLevelReference::BuildingType buildingType, int level);
  // The upgrade row of a building: raising building `conditionType` from `level`.
  static Ref<proto::ConditionReference> GetConditionReference(int conditionType, int level);
  // The training row of the PVP monster with that id (the scan meets upgrade rows too).
  static Ref<proto::ConditionReference> GetConditionReference(int id);
  // The store's own shop list, not a copy.
  static List<proto::ShopReference>& GetShopList();
};
