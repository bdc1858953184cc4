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

  // Row lookups for the rules; null when the table has no such row.
  const wire::TowerReference* Tower(int towerId, int level) const;
  // An upgrade row, by building type and the level it raises from.
  const wire::ConditionReference* Upgrade(int type, int level) const;
  // A training row: the condition row whose id is the PVP monster's id.
  const wire::ConditionReference* Training(int monsterId) const;
  const wire::BuildingLevelReference* BuildingLevel(int type, int level) const;
  const wire::PVPMonsterReference* PvpMonster(int id) const;
  const wire::PVEMonsterReference* PveMonster(int id) const;
  const wire::ShopReference* Shop(int id) const;
  const wire::DropReference* Drop(int id) const;
  const wire::ChapterRewardReference* ChapterReward(int chapter) const;
  // The drop of winning `custom` (settlement table), 0 when none.
  int SettlementDrop(int custom) const;
  // The resource kind of an item id (item table), 0 when unknown.
  int ItemType(int itemId) const;
  // The highest level of the wave table.
  int LastCustom() const;
  // Monsters of `monsterId` in the waves of `custom`.
  int WaveMonsters(int custom, int monsterId) const;

 private:
  wire::ReferenceManager data_;
};

}  // namespace devserver
