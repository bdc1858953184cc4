// Behaviour shared by every generated message class, shown on a few of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "proto/messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The array is sized by ByteSize, so Serialize must fill it exactly; a spare byte would show up as
// a trailing zero in the comparisons.
Bytes Encode(const ProtoMessage& m) {
  Bytes out(static_cast<size_t>(m.ByteSize()));
  EXPECT_TRUE(m.Serialize(out, 0));
  return out;
}

// Returns the message even when the parse result is not the expected one. EXPECT is used because
// gtest's ASSERT macros work only in functions that return void.
template <class M>
M Decode(const Bytes& b, bool expect_ok = true) {
  M m;
  EXPECT_EQ(m.Parse(b, 0, static_cast<int32_t>(b.size())), expect_ok);
  return m;
}

TEST(Messages, SettlementEncodesAsGiven) {
  proto::C2SPVPSettlement m;
  m.set_is_victory(true);
  m.set_challenged_account("abc");
  m.set_time_stamp(1);
  // Two bytes for the bool, five for the text (tag, length, three letters) and two for the time
  // stamp.
  EXPECT_EQ(m.ByteSize(), 9);
  EXPECT_EQ(m.cached_byte_size(), 9);
  EXPECT_EQ(Encode(m), (Bytes{0x08, 0x01, 0x12, 0x03, 'a', 'b', 'c', 0x18, 0x01}));
}

TEST(Messages, PresenceDecidesWhatIsWritten) {
  proto::C2SPVPSettlement m;
  m.set_is_victory(false);
  // A field that was set is written even when its value equals the default; presence decides, not
  // the value.
  EXPECT_EQ(Encode(m), (Bytes{0x08, 0x00}));
  m.clear_is_victory();
  // Encode had left a cached size of 2. Clearing the field must bring it to 0 without a new
  // ByteSize call.
  EXPECT_EQ(m.cached_byte_size(), 0);
  EXPECT_TRUE(Encode(m).empty());
  m.set_challenged_account("x");
  EXPECT_TRUE(m.has_challenged_account());
  m.set_challenged_account(nullptr);  // no text
  EXPECT_FALSE(m.has_challenged_account());
  EXPECT_TRUE(Encode(m).empty());
  m.set_challenged_account("");  // the empty text is a text
  EXPECT_EQ(Encode(m), (Bytes{0x12, 0x00}));
}

// The fields are checked after failed parses too, because what was read before the failure stays
// in the message. elements is the expected length of the dead_monster list.
struct ParseCase {
  const char* name;
  Bytes bytes;
  bool ok;
  bool has_victory;
  bool victory;
  int64_t time_stamp;
  int32_t elements;
};

TEST(Messages, SettlementParseTable) {
  // A length that reaches past the message makes Parse return false. In "element past the end",
  // the first element takes two bytes and is kept; the second claims five with one left. In
  // "unknown fixed past its element" the element is already in the list when its own parse fails,
  // so one is counted. A known field number with another wire type is skipped as unknown.
  const ParseCase cases[] = {
      {"bool 2 is false but present", {0x08, 0x02}, true, true, false, 0, 0},
      {"bool 1", {0x08, 0x01}, true, true, true, 0, 0},
      // The whole varint counts, not its low 32 bits.
      {"bool 2^32 + 1 is false", {0x08, 0x81, 0x80, 0x80, 0x80, 0x10}, true, true, false, 0, 0},
      {"bool 2^63 + 1 is false", {0x08, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, true, true, false, 0, 0},
      {"bool 1 in two bytes", {0x08, 0x81, 0x00}, true, true, true, 0, 0},
      {"second occurrence wins", {0x18, 0x05, 0x18, 0x07}, true, false, false, 7, 0},
      {"field 1 with wire type 2 skipped", {0x0A, 0x01, 0x01, 0x18, 0x03}, true, false, false, 3, 0},
      {"empty element appended", {0x22, 0x00}, true, false, false, 0, 1},
      {"element past the end keeps the earlier", {0x22, 0x02, 0x08, 0x01, 0x22, 0x05, 0x08}, false, false, false, 0, 1},
      {"negative element length fails", {0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x08, 0x01}, false, false, false, 0, 0},
      {"unknown varint skipped", {0x28, 0x96, 0x01, 0x08, 0x01}, true, true, true, 0, 0},
      {"unknown 64-bit skipped", {0x29, 1, 2, 3, 4, 5, 6, 7, 8, 0x08, 0x01}, true, true, true, 0, 0},
      {"unknown 32-bit skipped", {0x2D, 1, 2, 3, 4, 0x08, 0x01}, true, true, true, 0, 0},
      {"unknown length skipped", {0x2A, 0x02, 0x08, 0x00, 0x08, 0x01}, true, true, true, 0, 0},
      {"unknown group markers skip nothing", {0x2B, 0x2C, 0x08, 0x01}, true, true, true, 0, 0},
      {"unknown length past the end fails", {0x08, 0x01, 0x2A, 0x05, 0x00}, false, true, true, 0, 0},
      {"unknown fixed past its element fails", {0x08, 0x01, 0x22, 0x02, 0x29, 0x00, 0x18, 0x01}, false, true, true, 0, 1},
      {"ten continuation bytes fail", {0x18, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
       false, false, false, 0, 0},
      {"string past the end fails", {0x08, 0x01, 0x12, 0x04, 'a', 'b'}, false, true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    proto::C2SPVPSettlement m;
    m.set_time_stamp(99);  // Parse clears first
    ASSERT_EQ(m.Parse(c.bytes, 0, static_cast<int32_t>(c.bytes.size())), c.ok);
    EXPECT_EQ(m.has_is_victory(), c.has_victory);
    EXPECT_EQ(m.is_victory(), c.victory);
    EXPECT_EQ(m.time_stamp(), c.time_stamp);
    EXPECT_EQ(m.dead_monster_size(), c.elements);
  }
}

TEST(Messages, TruncatedValuesRaiseOutOfRange) {
  // Here the value itself is cut off by the array's end, and that raises instead of returning
  // false.
  const Bytes cases[] = {
      {0x08},                 // tag, value missing
      {0x08, 0x80},           // value cut inside its varint
      {0x80},                 // tag cut
      {0x22},                 // element length missing
      {0x08, 0x01, 0x29, 0x00},  // unknown fixed value cut
  };
  for (const auto& b : cases) {
    proto::C2SPVPSettlement m;
    EXPECT_THROW(m.Parse(b, 0, static_cast<int32_t>(b.size())), CodecOutOfRange);
  }
  proto::BuildingLevelReference row;
  // 0x75 is field 14 with wire type 5, which needs four bytes; only two follow.
  const Bytes cut_float{0x75, 0x00, 0x00};
  EXPECT_THROW(row.Parse(cut_float, 0, 3), CodecOutOfRange);
}

TEST(Messages, FailedStringLeavesNoText) {
  proto::LanguageReference row;
  // The text claims nine bytes and one is left. The id before it was read whole and stays set.
  const Bytes b{0x08, 0x05, 0x12, 0x09, 'x'};
  EXPECT_FALSE(row.Parse(b, 0, 5));
  EXPECT_EQ(row.id(), 5);
  EXPECT_FALSE(row.has_chinese_name());
  EXPECT_EQ(row.chinese_name(), "");
}

TEST(Messages, MissingRequiredFieldIsReported) {
  proto::MessageHead head;
  // Only field 2 is present. Parse still reads it, then returns false for the missing required
  // field, so session_id keeps its value.
  const Bytes b{0x12, 0x01, 's'};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(head.Parse(b, 0, 3));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "proto.MessageHead parse error, miss required field\n");
  EXPECT_EQ(head.session_id(), "s");
  EXPECT_FALSE(head.IsInitialized());
  head.set_proto_id(3);
  EXPECT_TRUE(head.IsInitialized());
  EXPECT_EQ(head.TypeName(), "proto.MessageHead");
}

TEST(Messages, SerializeIntoTooSmallAnArray) {
  proto::C2SPVPSettlement m;
  m.set_challenged_account("abc");
  // The message needs five bytes (tag, length, three letters) and gets four.
  Bytes buf(static_cast<size_t>(m.ByteSize()) - 1, 0xEE);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(m.Serialize(buf, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Serialize error, byte_size > buf_size \n");
  // The room is checked before anything is written, so a refused Serialize leaves the buffer as it
  // was.
  EXPECT_EQ(buf, Bytes(buf.size(), 0xEE));
  // The room counts from the position, not from the array's start.
  Bytes wide(static_cast<size_t>(m.ByteSize()) + 1, 0xEE);
  testing::internal::CaptureStdout();
  // wide has six bytes: from position 2 only four are left, one too few, while from position 1 the
  // five fit exactly.
  EXPECT_FALSE(m.Serialize(wide, 2));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(wide, Bytes(wide.size(), 0xEE));
  EXPECT_TRUE(m.Serialize(wide, 1));
  // A negative position raises, unlike missing room, which returns false.
  EXPECT_THROW(m.Serialize(wide, -1), CodecOutOfRange);
}

TEST(Messages, ListOwnerNeverReportsAStaleSize) {
  proto::C2SPVPSettlement m;
  auto e = m.add_dead_monster();
  e->set_monster_id(1);
  const int32_t before = m.ByteSize();
  e->set_monster_count(300);  // changed inside the list
  // The list hands out the element itself, so the owner cannot see this change and must measure
  // its elements again. The count adds three bytes: one for the tag and two for 300, which is
  // above 127. The element's length prefix stays at one byte.
  EXPECT_EQ(m.ByteSize(), before + 3);
  Bytes buf(static_cast<size_t>(m.ByteSize()));
  EXPECT_TRUE(m.Serialize(buf, 0));
  auto back = Decode<proto::C2SPVPSettlement>(buf);
  ASSERT_EQ(back.dead_monster_size(), 1);
  EXPECT_EQ(back.dead_monster(0)->monster_count(), 300);
}

TEST(Messages, ListsShareTheirElements) {
  auto row = std::make_shared<proto::WaveReference>();
  row->set_wave(2);
  {
    proto::ReferenceManager root;
    root.add_wave_res(row);
    // The same address shows that the list stores the caller's object and not a copy.
    EXPECT_EQ(root.wave_res(0).get(), row.get());
    EXPECT_THROW(root.wave_res(1), CodecOutOfRange);
    EXPECT_THROW(root.wave_res(-1), CodecOutOfRange);
    // A null element is refused when it is added, so the list does not take it in.
    EXPECT_THROW(root.add_wave_res(nullptr), CodecError);
    root.clear_wave_res();
    EXPECT_EQ(root.wave_res_size(), 0);
  }
  // The root is gone by now, but row still holds its own shared reference.
  EXPECT_EQ(row->wave(), 2);
}

TEST(Messages, EnumFieldsDefaultToTheirFirstMember) {
  proto::S2CLogin login;
  EXPECT_EQ(login.error_code(), proto::S2CLogin::ErrorCode::OK);
  const Bytes b{0x08, 0x63};  // 99: no such member, kept as read
  EXPECT_TRUE(login.Parse(b, 0, 2));
  // The number is compared through a cast because the enum has no member for 99.
  EXPECT_EQ(static_cast<int32_t>(login.error_code()), 99);
  login.clear_error_code();
  EXPECT_EQ(login.error_code(), proto::S2CLogin::OK);
}

TEST(Messages, TowerFieldsAbove32UseTheSecondWord) {
  proto::TowerReference t;
  t.set_direction_type(3);
  EXPECT_EQ(t.has_flag_0(), 0u);
  EXPECT_EQ(t.has_flag_1(), 1u);
  t.set_atk_tower(1);
  // direction_type holds bit 0 of the second word and atk_tower bit 7, together 0x01 | 0x80 =
  // 0x81.
  EXPECT_EQ(t.has_flag_1(), 0x81u);
  t.set_box_through("a");
  // Field 32 takes bit 31, the last one in the first word.
  EXPECT_EQ(t.has_flag_0(), 0x80000000u);
  const Bytes b = Encode(t);
  // The tag is 32 * 8 + 2 = 258, too large for one varint byte: the low seven bits give 0x02 with
  // the continuation bit, 0x82, and the rest gives 0x02.
  EXPECT_EQ(b[0], 0x82);  // field 32, wire type 2: two tag bytes
  EXPECT_EQ(b[1], 0x02);
  auto back = Decode<proto::TowerReference>(b);
  EXPECT_EQ(back.has_flag_1(), 0x81u);
  EXPECT_EQ(back.direction_type(), 3);
}

TEST(Messages, ReferenceRoot) {
  auto empty = Decode<proto::ReferenceManager>(Bytes{});
  EXPECT_EQ(empty.tower_res_size() + empty.language_res_size() + empty.shop_res_size(), 0);
  // 0x1A opens field 3, the tower list, with a row of two bytes; inside it 0x20 is field 4,
  // tower_id, with value 7.
  auto root = Decode<proto::ReferenceManager>(Bytes{0x1A, 0x02, 0x20, 0x07});
  ASSERT_EQ(root.tower_res_size(), 1);
  const auto& t = *root.tower_res(0);
  EXPECT_EQ(t.tower_id(), 7);
  // A field's presence bit is its number minus one, so field 4 sets bit 3. The fields not sent
  // read as zero or empty.
  EXPECT_EQ(t.has_flag_0(), 1u << 3);
  EXPECT_EQ(t.tower_level(), 0);
  EXPECT_EQ(t.chinese_name(), "");
  // Field 7 is weight in the PVP row and atk in the PVE row.
  const Bytes monster{0x08, 0x01, 0x38, 0x09};
  auto pvp = Decode<proto::PVPMonsterReference>(monster);
  auto pve = Decode<proto::PVEMonsterReference>(monster);
  EXPECT_EQ(pvp.weight(), 9);
  EXPECT_EQ(pvp.atk(), 0);
  EXPECT_EQ(pve.atk(), 9);
}

TEST(Messages, LongListsKeepEveryRowInOrder) {
  // Past the first block and the preallocation cap, with another table
  // interleaved and a damaged tail the first look over the bytes stops at;
  // the larger file is past the size where lists are counted first.
  for (int rows : {3000, 150000}) {
    SCOPED_TRACE(rows);
    Bytes file;
    for (int i = 0; i < rows; ++i) {
      Bytes value;
      // The varint is built by hand, so the input does not depend on the encoder. The loop writes
      // before it tests, so 0 still gets its one byte.
      for (uint32_t v = static_cast<uint32_t>(i);; v >>= 7) {
        value.push_back(static_cast<uint8_t>(v < 0x80 ? v : (v & 0x7F) | 0x80));
        if (v < 0x80) break;
      }
      // 0x32 opens field 6, a wave row, and 0x18 is its wave field. The largest index, 149999,
      // takes three bytes, so the row length is at most 4 and fits one byte.
      file.insert(file.end(), {0x32, static_cast<uint8_t>(1 + value.size()), 0x18});
      file.insert(file.end(), value.begin(), value.end());
      if (i % 1000 == 0) file.insert(file.end(), {0x72, 0x02, 0x08, 0x01});
    }
    proto::ReferenceManager root;
    ASSERT_TRUE(root.Parse(file, 0, static_cast<int32_t>(file.size())));
    ASSERT_EQ(root.wave_res_size(), rows);
    // A shop row follows indexes 0, 1000, 2000 and so on, so the count is rows / 1000 rounded up:
    // 3 for 3000 rows.
    EXPECT_EQ(root.shop_res_size(), (rows + 999) / 1000);
    // Each row holds its own index, so a lost, doubled or swapped row shows. The picks sit around
    // powers of two, plus the first and last rows.
    for (int i : {0, 3, 4, 63, 64, 1023, 1024, 1025, rows - 1}) EXPECT_EQ(root.wave_res(i)->wave(), i);
    // A last row that claims 127 bytes with none behind it: the parse fails.
    file.insert(file.end(), {0x32, 0x7F});
    EXPECT_FALSE(root.Parse(file, 0, static_cast<int32_t>(file.size())));
    // The rows before the damage are kept, and the count is not doubled, because the second Parse
    // clears the first one's rows.
    EXPECT_EQ(root.wave_res_size(), rows);
  }
}

TEST(Messages, TwoByteTagsAndFloats) {
  proto::DropReference d;
  d.set_item_6_percent(5);
  // The tag for field 19 is 19 * 8 = 152, which needs two bytes: 0x98, then 0x01.
  EXPECT_EQ(Encode(d), (Bytes{0x98, 0x01, 0x05}));
  proto::BuildingLevelReference b;
  b.set_gold_protect_rate(1.0f);
  EXPECT_EQ(Encode(b), (Bytes{0x75, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(Messages, PrintWritesLabelsAndValues) {
  proto::C2SPVPSettlement m;
  m.set_is_victory(true);
  m.set_time_stamp(-4);
  m.add_dead_monster()->set_monster_id(3);
  testing::internal::CaptureStdout();
  m.Print();
  // Unset fields still print their label. The unset text has no line break after it, so time_stamp
  // follows on the same line, while the unset monster_count does end its line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "is_victory: True\n"
            "challenged_account: time_stamp: -4\n"
            "dead_monster: monster_id: 3\n"
            "monster_count: \n");
  proto::S2CLogin login;
  login.set_error_code(proto::S2CLogin::TimeOut);
  testing::internal::CaptureStdout();
  login.Print();
  // An enum value is printed by its member name, not its number.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error_code: TimeOut\n");
}

}  // namespace
