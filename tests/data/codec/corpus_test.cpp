// The fuzz seeds, replayed as unit cases: each must decode, fail or raise
// the codec's error, and never anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "proto/messages.h"
#include "reference_peer.pb.h"

namespace {

// Only CodecError is caught, so an exception of another type escapes and fails the test. Whether
// Parse returns true or false does not matter here.
TEST(FuzzSeeds, DecodeWithoutSurprises) {
  const std::filesystem::path dir = std::filesystem::path(RAMPARTS_SOURCE_DIR) / "fuzz" / "corpus" / "codec";
  // Counting the files keeps the test from passing on an empty directory.
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a vector.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    // Starting at 1 as well shifts the field boundaries, so each seed gives a second, mostly odd
    // input, and tries a start position other than zero.
    for (int32_t from : {0, 1}) {
      // An empty file has no position 1. A one-byte file does pass, and is then parsed with a
      // length of zero.
      if (from > static_cast<int32_t>(bytes.size())) continue;
      proto::ReferenceManager root;
      proto::TowerReference row;
      try {
        root.Parse(bytes, from, static_cast<int32_t>(bytes.size()) - from);
      } catch (const CodecError&) {
      }
      // The row has its own try block so that it is still parsed when the root raises.
      try {
        row.Parse(bytes, from, static_cast<int32_t>(bytes.size()) - from);
      } catch (const CodecError&) {
      }
    }
    ++seen;
  }
  EXPECT_GE(seen, 5);
}

TEST(FuzzSeeds, TheFullSeedHoldsEveryTable) {
  std::ifstream in(std::filesystem::path(RAMPARTS_SOURCE_DIR) / "fuzz/corpus/codec/root_all_tables", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  proto::ReferenceManager root;
  ASSERT_TRUE(root.Parse(bytes, 0, static_cast<int32_t>(bytes.size())));
  // One count for each of the root's lists, so a seed that has lost a table fails here.
  const int32_t sizes[] = {root.level_res_size(), root.language_res_size(), root.tower_res_size(),
                           root.pvp_monster_res_size(), root.pve_monster_res_size(), root.wave_res_size(),
                           root.settlement_res_size(), root.drop_res_size(), root.item_res_size(),
                           root.vip_res_size(), root.building_level_res_size(), root.condition_res_size(),
                           root.chapter_reward_res_size(), root.shop_res_size()};
  for (int32_t n : sizes) EXPECT_GE(n, 1);
  EXPECT_EQ(root.tower_res_size(), 2);
  EXPECT_EQ(root.tower_res(0)->chinese_name(), "\xE7\xAE\xAD\xE5\xA1\x94");
  EXPECT_EQ(root.tower_res(0)->atk(), -5);
  EXPECT_EQ(root.tower_res(0)->radius(), 1.5f);
  EXPECT_EQ(root.building_level_res(0)->gold_protect_rate(), 12.5f);
  // ByteSize gives the exact room that Serialize needs from position 0.
  std::vector<uint8_t> out(static_cast<size_t>(root.ByteSize()));
  ASSERT_TRUE(root.Serialize(out, 0));
  // The seed interleaves tables; ours writes each table's rows together.
  EXPECT_EQ(out.size(), bytes.size());
  proto::ReferenceManager again;
  ASSERT_TRUE(again.Parse(out, 0, static_cast<int32_t>(out.size())));
  // Row order between tables may differ from the seed, so the contents are compared through the
  // printed text and not byte by byte. The first capture must be collected before the second
  // starts, as gtest allows one stdout capture at a time.
  testing::internal::CaptureStdout();
  root.Print();
  const std::string first = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  again.Print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), first);
}

// The fuzz targets check this on every input; here on the seeds in every run.
TEST(FuzzSeeds, WhatWeAcceptLibprotobufAccepts) {
  const std::filesystem::path dir = std::filesystem::path(RAMPARTS_SOURCE_DIR) / "fuzz" / "corpus" / "codec";
  int accepted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // libprotobuf parses from a string and our classes from a byte vector, so the same contents
    // are kept in both forms.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    SCOPED_TRACE(entry.path().filename().string());
    proto::ReferenceManager root;
    proto::TowerReference row;
    // Both start as false, so a parse that raises counts as not accepted.
    bool root_ok = false, row_ok = false;
    try {
      root_ok = root.Parse(bytes, 0, static_cast<int32_t>(bytes.size()));
    } catch (const CodecError&) {
    }
    try {
      row_ok = row.Parse(bytes, 0, static_cast<int32_t>(bytes.size()));
    } catch (const CodecError&) {
    }
    // The check goes one way only: a file we refuse may still be accepted by libprotobuf.
    if (root_ok) {
      peer::Tables tables;
      EXPECT_TRUE(tables.ParseFromString(text));
      EXPECT_EQ(tables.tower_res_size(), root.tower_res_size());
      ++accepted;
    }
    if (row_ok) {
      peer::Tower tower;
      EXPECT_TRUE(tower.ParseFromString(text));
    }
  }
  // Without a minimum, a parser that refused every seed would pass.
  EXPECT_GE(accepted, 2);
}

}  // namespace
