// The table store on the reference data the build writes from content/tables.
#include <gtest/gtest.h>

#include <set>

#include "data/tables/global_config.h"
#include "framework/core/global.h"
#include "table_binding.h"
#include "table_checks.h"
#include "table_sources.h"
#include "support/table_test_util.h"

namespace {

using tabletest::BuiltReferenceData;
using tabletest::ReadBytes;
using BT = proto::BuildingLevelReference::BuildingType;

// Loads the reference data the build wrote into the static store GlobalConfig and checks it
// against its source tables, through the lookups, and for what the game needs. The bytes are read
// once for the suite, while the store is reloaded before each test, so a test may change the lists
// without affecting the next. Several tests rely on particular ids and counts in the sample, so a
// change to the content tables can require a change here.
class SampleData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_ = ReadBytes(BuiltReferenceData());
    // An empty buffer decodes successfully into empty tables, so a file that could not be read has
    // to be caught here and not by AnalyzeBin.
    ASSERT_FALSE(bytes_.empty()) << BuiltReferenceData();
  }
  void SetUp() override {
    // AnalyzeBin appends to the lists, so without this each test would add another copy of every
    // row.
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(bytes_));
  }
  // Static because gtest creates a new fixture object for each test.
  static inline std::vector<std::uint8_t> bytes_;
};

TEST_F(SampleData, KeepsEverySourceRowOfTheTwelveTablesInFileOrder) {
  std::vector<std::string> errors;
  auto sources = contentc::ReadTableSources(tabletest::SourceTables(), contentc::TableInfos(), errors);
  ASSERT_TRUE(errors.empty());
  // Find's result is dereferenced directly, so the name must be one of the tables read above.
  auto count = [&](const char* element) { return sources.Find(element)->rows.size(); };
  // The order here must match that of ListSizes, since the two vectors are compared position by
  // position.
  std::vector<std::size_t> expected = {
      count("LevelReference"),  count("LanguageReference"),     count("TowerReference"),
      count("PVPMonsterReference"), count("PVEMonsterReference"), count("WaveReference"),
      count("DropReference"),   count("ItemReference"),         count("VipReference"),
      count("BuildingLevelReference"), count("ConditionReference"), count("ShopReference")};
  EXPECT_EQ(tabletest::ListSizes(), expected);
  // File order: the first and last source rows of the wave table are the store's.
  const auto& waves = sources.Find("WaveReference")->rows;
  auto id = [&](const contentc::Row& r) { return *contentc::IntField(*sources.Find("WaveReference"), r, "id"); };
  EXPECT_EQ(GlobalConfig::waveList.front()->id(), id(waves.front()));
  EXPECT_EQ(GlobalConfig::waveList.back()->id(), id(waves.back()));
}

TEST_F(SampleData, LookupsFindTheirRowOrNothing) {
  auto arrow = GlobalConfig::GetTowerReference(101, 1);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->tower_type(), proto::TowerReference::Arrow);
  EXPECT_EQ(arrow->chinese_name(), "箭塔");
  EXPECT_FALSE(GlobalConfig::GetTowerReference(101, 99));
  EXPECT_FALSE(GlobalConfig::GetTowerReference(1, 1));  // a tower type is not a tower id

  // Besides the count, this fixes the order: the rows come back as levels 1 to 5.
  auto levels = GlobalConfig::GetTowerList(101);
  ASSERT_EQ(levels.size(), 5u);
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i]->tower_level(), static_cast<int>(i) + 1);
  EXPECT_TRUE(GlobalConfig::GetTowerList(999).empty());

  EXPECT_EQ(GlobalConfig::GetWaveCount(1), 2);
  EXPECT_EQ(GlobalConfig::GetWaveCount(999), 0);
  ASSERT_TRUE(GlobalConfig::GetWaveReference(1, 2));
  EXPECT_EQ(GlobalConfig::GetWaveReference(1, 2)->monster_count(), 4);
  EXPECT_FALSE(GlobalConfig::GetWaveReference(1, 3));
  EXPECT_FALSE(GlobalConfig::GetWaveReference(999, 1));

  // The two monster tables use separate ids, and each lookup must search only its own.
  ASSERT_TRUE(GlobalConfig::GetPVPMonsterReference(201));
  EXPECT_FALSE(GlobalConfig::GetPVPMonsterReference(101));  // a PVE id
  ASSERT_TRUE(GlobalConfig::GetPVEMonsterReference(101));
  EXPECT_FALSE(GlobalConfig::GetPVEMonsterReference(201));

  auto base = GlobalConfig::GetBuildingLevelReference(BT::MainBase, 1);
  ASSERT_TRUE(base);
  EXPECT_GT(base->hp(), 0);
  EXPECT_GT(base->tower_weight(), 0);
  EXPECT_FALSE(GlobalConfig::GetBuildingLevelReference(BT::MainBase, 0));
  // A value outside the named building types finds nothing, like any other missing key.
  EXPECT_FALSE(GlobalConfig::GetBuildingLevelReference(static_cast<BT>(9), 1));

  // Two arguments look up by condition type and level, a single argument by id.
  auto upgrade = GlobalConfig::GetConditionReference(1, 1);
  ASSERT_TRUE(upgrade);
  EXPECT_EQ(upgrade->unlock_tower(), "104,110,114");
  auto training = GlobalConfig::GetConditionReference(201);
  ASSERT_TRUE(training);
  // A training row is recognized by its absent condition type, so presence matters here, not just
  // the value.
  EXPECT_FALSE(training->has_condition_type());
  EXPECT_GT(training->time(), 0);
  // The id scan meets upgrade rows as well.
  ASSERT_TRUE(GlobalConfig::GetConditionReference(1001));
  EXPECT_EQ(GlobalConfig::GetConditionReference(1001)->condition_type(), 1);
  EXPECT_FALSE(GlobalConfig::GetConditionReference(999999));

  EXPECT_FALSE(GlobalConfig::GetLanguageReference(0));
  EXPECT_FALSE(GlobalConfig::GetLanguageReference(4));  // no screen shows text 4
}

TEST_F(SampleData, WaveAndShopListsAreTheStoresOwn) {
  // Comparing addresses shows that the caller gets the list itself and not a copy, which makes the
  // push_back below visible to the lookups.
  EXPECT_EQ(&GlobalConfig::GetWaveList(), &GlobalConfig::waveList);
  EXPECT_EQ(&GlobalConfig::GetShopList(), &GlobalConfig::shopList);
  const auto before = GlobalConfig::GetWaveCount(1);
  auto extra = std::make_shared<proto::WaveReference>();
  extra->set_custom(1);
  extra->set_wave(9);
  GlobalConfig::GetWaveList().push_back(extra);
  // The count follows the number of rows: it goes from 2 to 3 even though the new wave is numbered
  // 9.
  EXPECT_EQ(GlobalConfig::GetWaveCount(1), before + 1);
  EXPECT_EQ(GlobalConfig::GetWaveReference(1, 9), extra);
}

TEST_F(SampleData, EveryShownTextHasBothLanguages) {
  // Language is global and outlives the test, so it is put back at the end. The checks in between
  // are all EXPECT, because a failed ASSERT would return before that happens.
  const auto saved = Global::Language;
  for (int id : contentc::UsedTextIds()) {
    Global::Language = 6;
    EXPECT_FALSE(Global::LanguageText(id).empty()) << "Chinese text " << id;
    Global::Language = 1;
    EXPECT_FALSE(Global::LanguageText(id).empty()) << "English text " << id;
  }
  Global::Language = 6;
  EXPECT_EQ(Global::LanguageText(1), GlobalConfig::GetLanguageReference(1)->chinese_name());
  // 41 selects the Chinese text just as 6 does.
  Global::Language = 41;
  EXPECT_EQ(Global::LanguageText(1), GlobalConfig::GetLanguageReference(1)->chinese_name());
  Global::Language = 1;
  EXPECT_EQ(Global::LanguageText(1), GlobalConfig::GetLanguageReference(1)->english_name());
  EXPECT_EQ(Global::LanguageText(4), "");  // a missing text is empty, not a crash
  Global::Language = saved;
}

// What the game needs of the sample to be played through: the kinds, footprints and levels.
TEST_F(SampleData, CoversEveryKindAndThreeChapters) {
  std::set<int> towerTypes, boxes, pveKinds, levels;
  std::map<int, int> towerLevels;
  for (const auto& t : GlobalConfig::towerList) {
    towerTypes.insert(t->tower_type());
    boxes.insert(t->box_type());
    // operator[] starts a tower at 0 on first sight, so this ends as its highest level whatever
    // the row order.
    towerLevels[t->tower_id()] = std::max(towerLevels[t->tower_id()], t->tower_level());
  }
  for (const auto& m : GlobalConfig::pveMonsterList) pveKinds.insert(m->etype());
  for (const auto& w : GlobalConfig::waveList) levels.insert(w->custom());
  EXPECT_EQ(towerTypes.size(), 21u);
  EXPECT_EQ(boxes, (std::set<int>{1, 2, 3, 4, 5, 6}));
  for (const auto& [id, top] : towerLevels) EXPECT_GE(top, 3) << "tower " << id;
  EXPECT_EQ(pveKinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  ASSERT_GE(levels.size(), 30u);
  // With ids counted from 1, a largest id equal to the number of ids means no gaps: 1, 2, 4 has
  // three ids but ends in 4 and fails.
  EXPECT_EQ(*levels.rbegin(), static_cast<int>(levels.size()));
  EXPECT_FALSE(GlobalConfig::pvpMonsterList.empty());
  EXPECT_FALSE(GlobalConfig::shopList.empty());
  for (int type = 1; type <= 5; ++type) {
    EXPECT_TRUE(GlobalConfig::GetBuildingLevelReference(static_cast<BT>(type), 3)) << "building " << type;
  }
  // Condition ids of the two sorts are kept apart: every monster's id lookup lands on its training row.
  for (const auto& m : GlobalConfig::pvpMonsterList) {
    // The id lookup returns the first match of either sort, so an upgrade row with a monster's id
    // standing earlier would be returned here and fail the check below.
    auto row = GlobalConfig::GetConditionReference(m->id());
    ASSERT_TRUE(row) << m->id();
    EXPECT_FALSE(row->has_condition_type()) << m->id();
  }
}

// Level 1 must need towers, and the starting ones must be there to place: its monsters left
// untouched break a level-1 main base, and two starting attack towers fit its weight.
TEST_F(SampleData, LevelOneNeedsTheStartingTowers) {
  int leak = 0;
  // Waves are looked up by number from 1 to the count, so a gap in the numbering fails the
  // assertion.
  for (int w = 1; w <= GlobalConfig::GetWaveCount(1); ++w) {
    auto wave = GlobalConfig::GetWaveReference(1, w);
    ASSERT_TRUE(wave);
    auto monster = GlobalConfig::GetPVEMonsterReference(wave->monster_id());
    ASSERT_TRUE(monster);
    // Adds the damage if every monster of the wave gets through: 4 monsters with attack 5 would
    // add 20.
    leak += monster->atk() * wave->monster_count();
  }
  auto base = GlobalConfig::GetBuildingLevelReference(BT::MainBase, 1);
  EXPECT_GE(leak, base->hp()) << "level 1 is won with no tower placed";
  int starters = 0;
  for (const auto& t : GlobalConfig::towerList) {
    // Attack above zero leaves out towers that deal no damage, and the weight must be strictly
    // below the base's limit.
    if (t->tower_level() == 1 && t->main_base_level() <= 1 && t->atk() > 0 && t->weight() < base->tower_weight()) {
      ++starters;
    }
  }
  EXPECT_GE(starters, 2);
}

}  // namespace
