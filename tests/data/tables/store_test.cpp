// The table store's rules on hand-made and damaged files: first match, reloads, and a file that
// does not decode whole leaving every table empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "support/table_test_util.h"

namespace {

using tabletest::ListSizes;
using tabletest::TotalRows;

// Tests the static table store on files built in memory and on damaged copies of the built
// reference data. Text and Condition make single rows, Encode turns a root into bytes, and Load
// clears the store before decoding them. The first tests cover duplicate keys, dropped tables and
// reloads; the DamagedFile tests start from a good load, then cut or alter the bytes and expect
// either a successful decode or empty lists. The store keeps its content between tests, so each
// one loads what it needs first.
std::vector<std::uint8_t> Encode(const proto::ReferenceManager& root) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(root.ByteSize()));
  EXPECT_TRUE(root.Serialize(bytes, 0));
  return bytes;
}

std::shared_ptr<proto::LanguageReference> Text(int id, const char* chinese) {
  auto r = std::make_shared<proto::LanguageReference>();
  r->set_id(id);
  r->set_chinese_name(chinese);
  r->set_english_name("en");
  return r;
}

// Zero for type or level leaves that field unset, so Condition(5, 0, 0) gives a row with only an
// id.
std::shared_ptr<proto::ConditionReference> Condition(int id, int type, int level) {
  auto r = std::make_shared<proto::ConditionReference>();
  r->set_id(id);
  if (type) r->set_condition_type(type);
  if (level) r->set_level(level);
  return r;
}

bool Load(const std::vector<std::uint8_t>& bytes) {
  GlobalConfig::InitBin();
  return GlobalConfig::AnalyzeBin(bytes);
}

// One zero for each list that ListSizes reports.
const std::vector<std::size_t> kEmpty(12, 0);

TEST(TableStore, TheFirstRowOfAKeyWins) {
  proto::ReferenceManager root;
  root.add_language_res(Text(7, "first"));
  root.add_language_res(Text(7, "second"));
  for (int level : {1, 1}) {
    auto t = std::make_shared<proto::TowerReference>();
    t->set_tower_id(3);
    t->set_tower_level(level);
    // The size is read before the row is added, so the two rows with the same key get attack 10
    // and 11 and the lookup shows which one won.
    t->set_atk(static_cast<int>(root.tower_res_size()) + 10);
    root.add_tower_res(t);
  }
  // An upgrade row whose id equals a monster's stands first: the id lookup returns it.
  root.add_condition_res(Condition(5, 2, 1));
  root.add_condition_res(Condition(5, 0, 0));
  ASSERT_TRUE(Load(Encode(root)));

  EXPECT_EQ(GlobalConfig::GetLanguageReference(7)->chinese_name(), "first");
  EXPECT_EQ(GlobalConfig::GetTowerReference(3, 1)->atk(), 10);
  // The list lookup does not drop duplicates; only the single-row lookups stop at the first.
  EXPECT_EQ(GlobalConfig::GetTowerList(3).size(), 2u);
  EXPECT_EQ(GlobalConfig::GetConditionReference(5)->condition_type(), 2);
  // Compares pointers: both lookups must return the very same row.
  EXPECT_EQ(GlobalConfig::GetConditionReference(2, 1), GlobalConfig::GetConditionReference(5));
}

TEST(TableStore, SettlementAndChapterRewardRowsAreDropped) {
  proto::ReferenceManager root;
  root.add_settlement_res();
  root.add_chapter_reward_res();
  root.add_shop_res()->set_id(4);
  ASSERT_TRUE(Load(Encode(root)));
  // Only the shop row is counted; the other two tables have no list in the store.
  EXPECT_EQ(TotalRows(), 1u);
  EXPECT_EQ(GlobalConfig::shopList.front()->id(), 4);
}

TEST(TableStore, AnEmptyFileGivesEmptyTables) {
  // Zero bytes are a valid message with no fields, so this is a success and not a failure.
  ASSERT_TRUE(Load({}));
  EXPECT_EQ(ListSizes(), kEmpty);
  EXPECT_FALSE(GlobalConfig::GetLanguageReference(1));
  EXPECT_EQ(GlobalConfig::GetWaveCount(1), 0);
}

TEST(TableStore, AReloadReplacesTheTablesAndKeepsHeldRowsAlive) {
  proto::ReferenceManager first;
  first.add_language_res(Text(1, "old"));
  proto::ReferenceManager second;
  second.add_language_res(Text(1, "new"));
  ASSERT_TRUE(Load(Encode(first)));
  // The shared pointer keeps this row and its text alive after the reload has emptied the list.
  auto held = GlobalConfig::GetLanguageReference(1);
  ASSERT_TRUE(Load(Encode(second)));
  EXPECT_EQ(GlobalConfig::languageList.size(), 1u);
  EXPECT_EQ(GlobalConfig::GetLanguageReference(1)->chinese_name(), "new");
  EXPECT_EQ(held->chinese_name(), "old");
  // Without InitBin a second decode appends a second copy; the first copy still wins lookups.
  ASSERT_TRUE(GlobalConfig::AnalyzeBin(Encode(first)));
  EXPECT_EQ(GlobalConfig::languageList.size(), 2u);
  EXPECT_EQ(GlobalConfig::GetLanguageReference(1)->chinese_name(), "new");
}

class DamagedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    good_ = tabletest::ReadBytes(tabletest::BuiltReferenceData());
    // The tests below cut and index at fixed offsets, which needs a file of some size.
    ASSERT_GT(good_.size(), 1000u);
    ASSERT_TRUE(Load(good_));
  }
  // Logging is global, so it is switched back on even if a test stops early.
  void TearDown() override { engine::log::SetEnabled(true); }
  // A damaged file fails and leaves nothing. Some damage still decodes (a cut between rows, a
  // changed value, a row moved to another table by its tag); that load is whole.
  void ExpectCleanOutcome(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    // Failed loads are expected here by the hundred, so their log output is kept quiet.
    engine::log::SetEnabled(false);
    if (!Load(bytes)) {
      EXPECT_EQ(ListSizes(), kEmpty) << what;
    }
    engine::log::SetEnabled(true);
  }
  std::vector<std::uint8_t> good_;
};

TEST_F(DamagedFile, CutInsideARowFailsWithEmptyTables) {
  std::vector<std::uint8_t> cut(good_.begin(), good_.end() - 3);
  EXPECT_FALSE(Load(cut));
  EXPECT_EQ(ListSizes(), kEmpty);
}

TEST_F(DamagedFile, CutInsideALengthPrefixFailsWithEmptyTables) {
  // A row longer than 127 bytes has a two-byte length prefix; cut after its first byte.
  std::size_t pos = 0;
  bool found = false;
  // Steps from row to row, taking each tag as one byte. A length byte of 18 moves on by 1 + 1 + 18
  // = 20; the first length with its high bit set ends the search.
  while (pos + 2 < good_.size()) {
    std::size_t len = good_[pos + 1], prefix = 1;
    if (len & 0x80) {
      len = (len & 0x7F) | (static_cast<std::size_t>(good_[pos + 2] & 0x7F) << 7);
      prefix = 2;
      found = true;
      break;
    }
    pos += 1 + prefix + len;
  }
  ASSERT_TRUE(found);
  // Keeps the tag and the first length byte, whose continuation bit promises another byte that is
  // no longer there.
  std::vector<std::uint8_t> cut(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(pos + 2));
  ASSERT_TRUE(cut.back() & 0x80);
  EXPECT_FALSE(Load(cut));
  EXPECT_EQ(ListSizes(), kEmpty);
}

TEST_F(DamagedFile, CutBetweenRowsKeepsTheRowsBefore) {
  // The first row's end: tag, one-byte length, body.
  ASSERT_LT(good_[1], 0x80);
  // Two header bytes plus the body: a length of 18 keeps 20 bytes, exactly one whole row.
  std::vector<std::uint8_t> cut(good_.begin(), good_.begin() + 2 + good_[1]);
  ASSERT_TRUE(Load(cut));
  EXPECT_EQ(TotalRows(), 1u);
}

TEST_F(DamagedFile, ARowLengthPastTheEndFailsWithEmptyTables) {
  auto bad = good_;
  bad[1] = 0x7F;  // the first row claims more bytes than the file holds
  // 62 bytes remain after the tag and the length, fewer than the 127 claimed.
  bad.resize(64);
  EXPECT_FALSE(Load(bad));
  EXPECT_EQ(ListSizes(), kEmpty);
}

TEST_F(DamagedFile, AFailedReloadLeavesNoHalfTable) {
  auto held = GlobalConfig::GetLanguageReference(1);
  ASSERT_TRUE(held);
  std::vector<std::uint8_t> cut(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(good_.size() / 2));
  ExpectCleanOutcome(cut, "half file");
  // Called without InitBin, so the decode fails on top of whatever the previous load left. The row
  // held from before must still have its text.
  EXPECT_FALSE(GlobalConfig::AnalyzeBin(std::vector<std::uint8_t>(good_.begin(), good_.end() - 1)));
  EXPECT_FALSE(held->chinese_name().empty());
}

TEST_F(DamagedFile, EveryCutEitherDecodesOrFailsClean) {
  // Tries every cut within about 256 bytes of either end and every 37th in between, which keeps
  // the run short on a large file.
  for (std::size_t n = 0; n < good_.size(); n += (n < 256 || n + 256 > good_.size()) ? 1 : 37) {
    ExpectCleanOutcome(std::vector<std::uint8_t>(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(n)),
                       "cut at " + std::to_string(n));
  }
}

TEST_F(DamagedFile, FlippedBytesEitherDecodeOrFailClean) {
  std::mt19937 rng(20261227);
  std::uniform_int_distribution<std::size_t> pos(0, good_.size() - 1);
  for (int i = 0; i < 400; ++i) {
    auto bad = good_;
    std::size_t p = pos(rng);
    // Flips one bit, cycling through all eight positions. Every third round overwrites the byte
    // with 0xFF instead, which in a length or varint also sets the continuation bit.
    bad[p] ^= static_cast<std::uint8_t>(1u << (i % 8));
    if (i % 3 == 0) bad[p] = 0xFF;
    ExpectCleanOutcome(bad, "byte " + std::to_string(p));
  }
}

}  // namespace
