// Our classes against libprotobuf on random tables, both ways.
#include <gtest/gtest.h>
#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "damaged_cases.h"
#include "proto/messages.h"
#include "reference_peer.pb.h"

namespace {

using Bytes = std::vector<uint8_t>;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Checks our message classes against libprotobuf on the same data. RowMaker fills peer tables
// through reflection from a seed, the peer serializes them, and our Parse reads the bytes. The two
// results are then compared as text: PeerDump renders the peer's message in the format that
// OurDump captures from Print. Other tests go the opposite way, from our setters or from Serialize
// back into the peer, with the output buffer sized by ByteSize beforehand. The last ones pin down
// damaged input, nesting limits and the places where the two differ.
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

class RowMaker {
 public:
  // The seed fixes the engine's sequence, but the standard library's distributions may differ, so
  // a seed repeats a table only with the same library.
  explicit RowMaker(uint32_t seed) : rng_(seed) {}

  // Walking the descriptor means a field added to the peer schema is filled without a change here.
  // FAIL returns from the function, which is why Fill has to return void.
  void Fill(Message& row) {
    const auto* d = row.GetDescriptor();
    const Reflection* r = row.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      if (Chance(0.25)) continue;  // absent
      switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: r->SetInt32(&row, f, Int()); break;
        // A 32-bit draw shifted by 20 gives non-negative values below 2^52, well past the int32
        // range. The cast comes first so that the shift is done in 64 bits.
        case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(&row, f, static_cast<int64_t>(rng_())  << 20); break;
        case FieldDescriptor::CPPTYPE_BOOL: r->SetBool(&row, f, Chance(0.5)); break;
        case FieldDescriptor::CPPTYPE_FLOAT: r->SetFloat(&row, f, Float()); break;
        case FieldDescriptor::CPPTYPE_STRING: r->SetString(&row, f, Text()); break;
        default: FAIL() << "kind not in the tables: " << f->full_name();
      }
    }
  }

  // Each table gets between 0 and rows_per_table rows: with 6 the remainder is taken by 7, so
  // empty tables turn up too. AddMessage requires every field of Tables to be a repeated message.
  void FillTables(peer::Tables& t, int rows_per_table) {
    const auto* d = t.GetDescriptor();
    const Reflection* r = t.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const int n = static_cast<int>(rng_() % static_cast<uint32_t>(rows_per_table + 1));
      for (int k = 0; k < n; ++k) Fill(*r->AddMessage(&t, d->field(i)));
    }
  }

  std::mt19937& rng() { return rng_; }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Mixes small values with the extremes. Case 0 fits a one-byte varint, case 1 needs up to three
  // bytes, and case 2 gives -1 to -1000, which protobuf's int32 encoding sign-extends to ten
  // bytes.
  int32_t Int() {
    switch (rng_() % 6) {
      case 0: return static_cast<int32_t>(rng_() % 128);
      case 1: return static_cast<int32_t>(rng_() % 100000);
      case 2: return -static_cast<int32_t>(rng_() % 1000) - 1;
      case 3: return INT32_MAX;
      case 4: return INT32_MIN;
      default: return static_cast<int32_t>(rng_());
    }
  }
  // 0.0f and -0.0f compare equal, so a lost sign shows only in the bytes or in the dumped text,
  // where the second reads "-0".
  float Float() {
    switch (rng_() % 6) {
      case 0: return 0.0f;
      case 1: return -0.0f;
      case 2: return 1.5f;
      case 3: return std::numeric_limits<float>::infinity();
      case 4: return std::numeric_limits<float>::denorm_min();
      default: return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng_);
    }
  }
  std::string Text() {
    // The empty text is set, not absent, and must stay present through a round trip.
    static const char* const pool[] = {"", "a", "tower_arrow_1", "\xE7\x81\xAB\xE7\xAE\xAD\xE5\xA1\x94",
                                       "{0} \xE9\x87\x91\xE5\xB8\x81", "a,b|c", "0,40,0,-40"};
    if (Chance(0.1)) return std::string(150 + rng_() % 200, 'x');  // two-byte length prefix
    return pool[rng_() % (sizeof pool / sizeof pool[0])];
  }

  // All draws share this engine, so adding or reordering one changes everything a seed produces
  // after it.
  std::mt19937 rng_;
};

// What our Print() writes for a message, built from the peer's reflection.
void PeerDump(const Message& m, std::string& out) {
  const auto* d = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    // The label goes out before the presence check, so absent fields leave their name in the dump
    // too.
    out += f->name() + ": ";
    if (f->is_repeated()) {
      // Rows follow one another with nothing added between them. The single line break comes after
      // the last row, so an empty table is just its label and a line break.
      for (int k = 0; k < r->FieldSize(m, f); ++k) PeerDump(r->GetRepeatedMessage(m, f, k), out);
      out += '\n';
      continue;
    }
    // An absent field gets no line break, so the next label continues on the same line: absent a
    // and b give "a: b: ". A text set to "" does end its line, which keeps the two apart in the
    // comparison.
    if (!r->HasField(m, f)) continue;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32: out += std::to_string(r->GetInt32(m, f)); break;
      case FieldDescriptor::CPPTYPE_INT64: out += std::to_string(r->GetInt64(m, f)); break;
      case FieldDescriptor::CPPTYPE_BOOL: out += r->GetBool(m, f) ? "True" : "False"; break;
      case FieldDescriptor::CPPTYPE_STRING: out += r->GetString(m, f); break;
      case FieldDescriptor::CPPTYPE_FLOAT: {
        char text[32];
        // to_chars writes the shortest text that reads back as the same float, whatever the
        // locale, and adds no NUL. The returned ptr marks the end for append.
        out.append(text, std::to_chars(text, text + sizeof text, r->GetFloat(m, f)).ptr);
        break;
      }
      default: break;
    }
    out += '\n';
  }
}

std::string OurDump(const ProtoMessage& m) {
  testing::internal::CaptureStdout();
  m.Print();
  return testing::internal::GetCapturedStdout();
}

TEST(Peer, PeerBytesDecodeToTheSameValues) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    RowMaker maker(seed);
    peer::Tables tables;
    maker.FillTables(tables, 6);
    const Bytes bytes = ToBytes(tables.SerializeAsString());
    proto::ReferenceManager root;
    ASSERT_TRUE(root.Parse(bytes, 0, static_cast<int32_t>(bytes.size())));
    std::string expected;
    PeerDump(tables, expected);
    // Guards against a pass on two dumps that are nearly empty.
    ASSERT_GT(expected.size(), 200u);
    ASSERT_EQ(OurDump(root), expected);
    EXPECT_EQ(root.tower_res_size(), tables.tower_res_size());
    EXPECT_EQ(root.ByteSize(), static_cast<int32_t>(bytes.size()));
  }
}

TEST(Peer, OurBytesDecodeInThePeerAndMatchItsBytes) {
  for (uint32_t seed = 100; seed < 120; ++seed) {
    SCOPED_TRACE(seed);
    RowMaker maker(seed);
    peer::Tables tables;
    maker.FillTables(tables, 6);
    const std::string peer_bytes = tables.SerializeAsString();
    proto::ReferenceManager root;
    const Bytes in = ToBytes(peer_bytes);
    ASSERT_TRUE(root.Parse(in, 0, static_cast<int32_t>(in.size())));
    Bytes ours(static_cast<size_t>(root.ByteSize()));
    ASSERT_TRUE(root.Serialize(ours, 0));
    // Stricter than equal values: field order, varint lengths and presence must match as well.
    EXPECT_EQ(ToString(ours), peer_bytes);
    peer::Tables back;
    ASSERT_TRUE(back.ParseFromString(ToString(ours)));
    // Equals also tells a field set to its default from one that is absent.
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(back, tables));
  }
}

TEST(Peer, RowsBuiltWithOurSettersDecodeInThePeer) {
  proto::ReferenceManager root;
  auto t = root.add_tower_res();
  t->set_tower_id(101);
  t->set_chinese_name("\xE7\xAE\xAD\xE5\xA1\x94");
  t->set_radius(2.25f);
  t->set_box_through("a,b|c");
  // Enum fields travel as their numbers; the peer side reads 3 for this one and 5 for the building
  // type below.
  t->set_direction_type(proto::TowerReference::FourDirections);
  t->set_atk_tower(-1);
  auto b = root.add_building_level_res();
  b->set_building_type(proto::BuildingLevelReference::MonsterTower);
  b->set_wood_protect_rate(-0.5f);
  root.add_shop_res();  // an empty row
  auto d = root.add_drop_res();
  d->set_item_6_percent(INT32_MIN);
  Bytes ours(static_cast<size_t>(root.ByteSize()));
  ASSERT_TRUE(root.Serialize(ours, 0));
  peer::Tables back;
  ASSERT_TRUE(back.ParseFromString(ToString(ours)));
  ASSERT_EQ(back.tower_res_size(), 1);
  EXPECT_EQ(back.tower_res(0).tower_id(), 101);
  EXPECT_EQ(back.tower_res(0).chinese_name(), "\xE7\xAE\xAD\xE5\xA1\x94");
  EXPECT_EQ(back.tower_res(0).radius(), 2.25f);
  EXPECT_EQ(back.tower_res(0).box_through(), "a,b|c");
  EXPECT_EQ(back.tower_res(0).direction_type(), 3);
  EXPECT_EQ(back.tower_res(0).atk_tower(), -1);
  // A field that was never set must stay absent and not arrive as zero.
  EXPECT_FALSE(back.tower_res(0).has_tower_level());
  EXPECT_EQ(back.building_level_res(0).building_type(), 5);
  EXPECT_EQ(back.building_level_res(0).wood_protect_rate(), -0.5f);
  // The empty row still costs a tag and a zero length, so the peer counts it.
  EXPECT_EQ(back.shop_res_size(), 1);
  EXPECT_EQ(back.drop_res(0).item_6_percent(), INT32_MIN);
  EXPECT_EQ(ToString(ours), back.SerializeAsString());
}

TEST(Peer, InterleavedTablesKeepTheirOrder) {
  RowMaker maker(7);
  peer::Tables tables;
  maker.FillTables(tables, 5);
  // One record per row, shuffled across tables but in order within each.
  std::vector<std::pair<int, std::string>> rows;
  const auto* d = tables.GetDescriptor();
  const Reflection* r = tables.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    for (int k = 0; k < r->FieldSize(tables, f); ++k) {
      // A message holding a single row serializes to one tag, length and body. Such records can be
      // joined freely, because parsing a repeated field appends.
      peer::Tables one;
      one.GetReflection()->AddMessage(&one, f)->CopyFrom(r->GetRepeatedMessage(tables, f, k));
      rows.emplace_back(i, one.SerializeAsString());
    }
  }
  // The key has only three values and equal keys keep their sequence: sizes 10, 12 and 13 have
  // keys 1, 0 and 1 and come out as 12, 10, 13.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.size() % 3 < b.second.size() % 3; });
  std::string file;
  for (const auto& row : rows) file += row.second;
  // The expected dump comes from the peer's reading of the joined file, not from the tables it was
  // made of.
  peer::Tables peer_view;
  ASSERT_TRUE(peer_view.ParseFromString(file));
  proto::ReferenceManager root;
  const Bytes in = ToBytes(file);
  ASSERT_TRUE(root.Parse(in, 0, static_cast<int32_t>(in.size())));
  std::string expected;
  PeerDump(peer_view, expected);
  EXPECT_EQ(OurDump(root), expected);
}

TEST(Peer, TheSampleReferenceFileReadsTheSameInBoth) {
  const std::filesystem::path file =
      std::filesystem::path(RAMPARTS_BINARY_DIR) / "content" / "out" / "res" / "bins" / "reference.bytes";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample reference data in this build";
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  peer::Tables tables;
  ASSERT_TRUE(tables.ParseFromString(bytes));
  proto::ReferenceManager root;
  const Bytes b = ToBytes(bytes);
  ASSERT_TRUE(root.Parse(b, 0, static_cast<int32_t>(b.size())));
  // Without these two checks, a file with no rows would pass the comparison.
  EXPECT_GT(root.tower_res_size(), 0);
  EXPECT_GT(root.language_res_size(), 0);
  std::string expected;
  PeerDump(tables, expected);
  EXPECT_EQ(OurDump(root), expected);
  EXPECT_TRUE(tables.unknown_fields().empty());
}

// Where our rules and the peer's part.
TEST(Peer, ABooleanOfTwoIsFalseForUsTrueForThePeer) {
  // Tag 0x08 is field 1 as a varint, then the value 2. Ours still marks the field as present
  // although it reads as false.
  const std::string b("\x08\x02", 2);
  peer::Settlement2 p;
  ASSERT_TRUE(p.ParseFromString(b));
  EXPECT_TRUE(p.is_victory());
  proto::C2SPVPSettlement ours;
  const Bytes in = ToBytes(b);
  ASSERT_TRUE(ours.Parse(in, 0, 2));
  EXPECT_TRUE(ours.has_is_victory());
  EXPECT_FALSE(ours.is_victory());
}

TEST(Peer, NoTextIsNotSentAndAStringPastTheEndFailsBoth) {
  proto::C2SPVPSettlement ours;
  ours.set_time_stamp(int64_t{1} << 40);
  ours.set_challenged_account("abc");
  // Setting nullptr removes the earlier "abc", so the field is not written at all.
  ours.set_challenged_account(nullptr);
  ours.add_dead_monster()->set_monster_count(2);
  Bytes out(static_cast<size_t>(ours.ByteSize()));
  ASSERT_TRUE(ours.Serialize(out, 0));
  peer::Settlement2 p;
  ASSERT_TRUE(p.ParseFromString(ToString(out)));
  EXPECT_FALSE(p.has_challenged_account());
  EXPECT_EQ(p.time_stamp(), int64_t{1} << 40);
  EXPECT_EQ(p.dead_monster(0).monster_count(), 2);

  // Field 3 holds 1, then field 2 announces five bytes and only two follow. The literal is split
  // because "ab" would otherwise be read as part of the hex escape.
  const std::string cut("\x18\x01\x12\x05" "ab", 6);
  EXPECT_FALSE(p.ParseFromString(cut));
  const Bytes in = ToBytes(cut);
  EXPECT_FALSE(ours.Parse(in, 0, static_cast<int32_t>(in.size())));
  EXPECT_EQ(ours.time_stamp(), 1);  // read before the failure
  EXPECT_FALSE(ours.has_challenged_account());
}

TEST(Peer, UnknownFieldsAreDroppedByUsKeptByThePeer) {
  peer::Settlement2 p;
  p.set_time_stamp(3);
  // Three unknown fields in 18 bytes: field 5 with a two-byte body, field 6 as eight fixed bytes,
  // field 7 as four. The literal is split so that the digits don't extend the hex escapes.
  std::string b = p.SerializeAsString() + std::string("\x2A\x02\x08\x01\x31" "12345678\x3D" "1234", 18);
  proto::C2SPVPSettlement ours;
  const Bytes in = ToBytes(b);
  ASSERT_TRUE(ours.Parse(in, 0, static_cast<int32_t>(in.size())));
  EXPECT_EQ(ours.time_stamp(), 3);
  // Only the time stamp is left, one byte of tag and one of value.
  EXPECT_EQ(ours.ByteSize(), 2);
  ASSERT_TRUE(p.ParseFromString(b));
  EXPECT_GT(p.ByteSizeLong(), 2u);
}

TEST(Peer, DamagedFilesAreJudgedAsThePeerJudgesThem) {
  for (const auto& c : damaged::kCases) {
    SCOPED_TRACE(c.name);
    const Bytes b = damaged::FromHex(c.hex);
    peer::Tables tables;
    EXPECT_EQ(tables.ParseFromString(ToString(b)), c.peer_ok);
    proto::ReferenceManager root;
    bool ok = false;
    // Parse reports damage either by returning false or by throwing CodecError; both count as a
    // refusal.
    try {
      ok = root.Parse(b, 0, static_cast<int32_t>(b.size()));
    } catch (const CodecError&) {
    }
    EXPECT_EQ(ok, c.ok);
    // Whatever we accept the peer accepts, and reads the same.
    if (!ok) continue;
    EXPECT_TRUE(c.peer_ok);
    std::string ours, expected;
    root.PrintTo(ours);
    PeerDump(tables, expected);
    EXPECT_EQ(ours, expected);
  }
}

TEST(Peer, GroupNestingLimitsAgree) {
  // These counts straddle protobuf's default recursion limit of 100. Only the two verdicts are
  // compared with each other, first for a bare row and then one message deeper, inside a file.
  for (int groups : {99, 100, 101}) {
    SCOPED_TRACE(groups);
    const Bytes row = damaged::NestedGroups(groups);
    peer::Level peer_row;
    proto::LevelReference ours;
    EXPECT_EQ(ours.Parse(row, 0, static_cast<int32_t>(row.size())), peer_row.ParseFromString(ToString(row)));
    // The same row inside a file (its length fits in two bytes).
    Bytes file{0x0A, static_cast<uint8_t>((row.size() & 0x7F) | 0x80), static_cast<uint8_t>(row.size() >> 7)};
    // The header is tag 0x0A, the low seven length bits with the continuation bit, then the
    // remaining bits: a 200-byte row gives C8 01.
    file.insert(file.end(), row.begin(), row.end());
    peer::Tables tables;
    proto::ReferenceManager root;
    EXPECT_EQ(root.Parse(file, 0, static_cast<int32_t>(file.size())), tables.ParseFromString(ToString(file)));
  }
}

}  // namespace
