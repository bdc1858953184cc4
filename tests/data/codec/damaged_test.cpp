// Damaged files are refused where libprotobuf refuses them, and read as it
// reads them where it accepts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "damaged_cases.h"
#include "proto/messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Damaged, EachFileIsRefusedOrReadWhole) {
  for (const auto& c : damaged::kCases) {
    SCOPED_TRACE(c.name);
    const Bytes b = damaged::FromHex(c.hex);
    proto::ReferenceManager root;
    bool ok = false;
    ASSERT_NO_THROW(ok = root.Parse(b, 0, static_cast<int32_t>(b.size())));
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(Damaged, TheSkippedGroupLeavesTheRowItsOwnFields) {
  const Bytes b = damaged::FromHex("0a0e0805930308e70718f80694031006");
  proto::ReferenceManager root;
  ASSERT_TRUE(root.Parse(b, 0, static_cast<int32_t>(b.size())));
  ASSERT_EQ(root.level_res_size(), 1);
  const auto& row = *root.level_res(0);
  EXPECT_EQ(row.id(), 5);
  EXPECT_EQ(row.level(), 6);
  EXPECT_FALSE(row.has_exp());
}

TEST(Damaged, ATextHoldingANulIsReadWhole) {
  const Bytes b = damaged::FromHex("12051203610062");
  proto::ReferenceManager root;
  ASSERT_TRUE(root.Parse(b, 0, static_cast<int32_t>(b.size())));
  ASSERT_EQ(root.language_res_size(), 1);
  EXPECT_EQ(root.language_res(0)->chinese_name(), std::string("a\0b", 3));
}

TEST(Damaged, GroupsNestAsDeepAsLibprotobufAllows) {
  // A message parsed on its own may hold 100 levels of groups; a row inside
  // the root one fewer, the root itself counting as a level.
  for (int groups : {1, 99, 100, 101, 1000}) {
    SCOPED_TRACE(groups);
    const Bytes row = damaged::NestedGroups(groups);
    proto::LevelReference alone;
    EXPECT_EQ(alone.Parse(row, 0, static_cast<int32_t>(row.size())), groups <= 100);
    Bytes file{0x0A};
    for (uint32_t n = static_cast<uint32_t>(row.size()); ; n >>= 7) {
      file.push_back(static_cast<uint8_t>(n < 0x80 ? n : (n & 0x7F) | 0x80));
      if (n < 0x80) break;
    }
    file.insert(file.end(), row.begin(), row.end());
    proto::ReferenceManager root;
    EXPECT_EQ(root.Parse(file, 0, static_cast<int32_t>(file.size())), groups <= 99);
  }
}

TEST(Damaged, CrossingTheArrayStillRaisesCrossingARowFails) {
  // The same cut varint: at the end of the array it raises the codec's
  // error, at the end of a row inside the array it is a failed parse.
  const Bytes at_array_end{0x0A, 0x02, 0x08, 0x01, 0x08, 0x80};
  proto::ReferenceManager root;
  EXPECT_THROW(root.Parse(at_array_end, 0, static_cast<int32_t>(at_array_end.size())), CodecOutOfRange);
  const Bytes at_row_end{0x0A, 0x01, 0x80, 0x0A, 0x00};
  EXPECT_FALSE(root.Parse(at_row_end, 0, static_cast<int32_t>(at_row_end.size())));
  // A size promising more than the array: lengths are judged against the
  // message, reads against the array.
  const Bytes cut_row{0x0A, 0x04, 0x08, 0x01};
  EXPECT_THROW(root.Parse(cut_row, 0, 10), CodecOutOfRange);
  EXPECT_FALSE(root.Parse(cut_row, 0, 5));
}

}  // namespace
