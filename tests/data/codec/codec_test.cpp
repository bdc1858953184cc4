// Byte-level codec: varints, fixed-width values, strings and field skips.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/codec/proto_message.h"
#include "data/codec/varint.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The size of bytes doubles as the length that Encode64, the size helpers and Decode must all
// report for value.
struct VarintCase {
  uint64_t value;
  Bytes bytes;
};

TEST(Varint, EncodesAndDecodesTheTable) {
  // Each byte carries seven bits, lowest group first, with 0x80 set on all but the last. So 127 is
  // the largest one-byte value, and 128 becomes 0x80 (low bits 0, more to come) then 0x01. The
  // all-ones value needs ten bytes, since nine hold only 63 bits.
  const VarintCase cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x80, 0x80, 0x01}},
      {0xFFFFFFFFull, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {1ull << 32, {0x80, 0x80, 0x80, 0x80, 0x10}},
      {~0ull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Twelve bytes are one guard, up to ten bytes of varint and at least one guard behind.
    // Encoding starts at 1, so a write outside its n bytes shows up as a changed 0xAA.
    Bytes buf(12, 0xAA);
    const int32_t n = Varint::Encode64(buf, 1, c.value);
    ASSERT_EQ(n, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(Bytes(buf.begin() + 1, buf.begin() + 1 + n), c.bytes);
    EXPECT_EQ(buf[0], 0xAA);
    EXPECT_EQ(buf[1 + n], 0xAA);
    EXPECT_EQ(Varint::GetEncode64Size(c.value), n);
    // Larger values must stay out of the 32-bit helper: the cast would turn 2^32 into 0, which
    // takes one byte and not five.
    if (c.value <= 0xFFFFFFFFull) {
      EXPECT_EQ(Varint::GetEncode32Size(static_cast<uint32_t>(c.value)), n);
    }
    // Starting from a value that is not in the table catches a Decode that returns the right
    // length but never stores its result.
    uint64_t back = 1234;
    EXPECT_EQ(Varint::Decode(c.bytes, 0, back), n);
    EXPECT_EQ(back, c.value);
  }
}

// Decode itself does not raise here: it reports ten bytes used and stores zero. A message parse
// that meets such a value fails, as the settlement parse table shows.
TEST(Varint, TenContinuationBytesReadAsZeroAndEleventhIsNotRead) {
  const Bytes ten(10, 0x80);
  uint64_t v = 99;
  EXPECT_EQ(Varint::Decode(ten, 0, v), 10);
  EXPECT_EQ(v, 0u);
  // Also when the ten bytes end exactly at the array's end (slow path).
  Bytes tail(3, 0x00);
  // These bytes have their payload bits set, so a zero result means the gathered bits were dropped
  // and not merely that there were none.
  tail.insert(tail.end(), 10, 0xFF);
  EXPECT_EQ(Varint::Decode(tail, 3, v), 10);
  EXPECT_EQ(v, 0u);
}

TEST(Varint, RunningPastTheArrayRaises) {
  const Bytes cases[] = {{0x80}, {0x01, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  for (const auto& b : cases) {
    uint64_t v;
    // Decoding starts at the last byte, which has its continuation bit set, so the next byte would
    // lie outside the array. For {0x01, 0xFF} the start is index 1.
    EXPECT_THROW(Varint::Decode(b, static_cast<int32_t>(b.size()) - 1, v), CodecOutOfRange);
  }
  uint64_t v;
  const Bytes one{0x01};
  // A start equal to the array's size is already out of range, just like a negative one.
  EXPECT_THROW(Varint::Decode(one, 1, v), CodecOutOfRange);
  EXPECT_THROW(Varint::Decode(one, -1, v), CodecOutOfRange);
  Bytes small(2);
  // 0x4000 needs three bytes and the array has two.
  EXPECT_THROW(Varint::Encode32(small, 0, 0x4000), CodecOutOfRange);
  EXPECT_THROW(Varint::Encode32(small, -1, 1), CodecOutOfRange);
  EXPECT_THROW(Varint::Encode32(small, 2, 1), CodecOutOfRange);
}

TEST(Varint, Zigzag) {
  // Zigzag interleaves the signs so that small negatives stay short: n >= 0 maps to 2n and n < 0
  // to -2n - 1, so -2 gives 3. The z column is 64 bits wide because 0xFFFFFFFE does not fit an
  // int32_t.
  const struct {
    int64_t n;
    int64_t z;
  } cases[] = {{0, 0}, {-1, 1}, {1, 2}, {-2, 3}, {INT32_MAX, 0xFFFFFFFE}, {INT32_MIN, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    const int32_t n = static_cast<int32_t>(c.n);
    EXPECT_EQ(static_cast<uint32_t>(Varint::Zigzag32(n)), static_cast<uint32_t>(c.z));
    EXPECT_EQ(Varint::Dezigzag32(Varint::Zigzag32(n)), n);
    EXPECT_EQ(Varint::Dezigzag64(Varint::Zigzag64(c.n)), c.n);
  }
  EXPECT_EQ(Varint::Dezigzag64(Varint::Zigzag64(INT64_MIN)), INT64_MIN);
}

TEST(ProtoMessageValues, NegativeIntsTakeTenBytesAndReadBack) {
  Bytes buf(10);
  // A negative int is sign-extended to 64 bits before encoding, so even -1 fills nine full groups
  // plus one last bit and takes exactly the ten bytes of buf.
  EXPECT_EQ(ProtoMessage::WriteInt(buf, 0, -1), 10);
  EXPECT_EQ(buf, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
  for (int32_t v : {-1, -2, INT32_MIN}) EXPECT_EQ(ProtoMessage::WriteIntSize(v), 10);
  int32_t rl = 0;
  EXPECT_EQ(ProtoMessage::ReadInt(buf, 0, rl), -1);
  EXPECT_EQ(rl, 10);
  // 2^32 has 33 significant bits, and five groups of seven hold 35.
  EXPECT_EQ(ProtoMessage::WriteLong(buf, 0, int64_t{1} << 32), 5);
  EXPECT_EQ(ProtoMessage::WriteLong(buf, 0, -1), 10);
  EXPECT_EQ(ProtoMessage::ReadLong(buf, 0, rl), -1);
  // A 64-bit value read as a 32-bit field keeps its low 32 bits.
  ProtoMessage::WriteLong(buf, 0, (int64_t{5} << 32) | 7);
  EXPECT_EQ(ProtoMessage::ReadInt(buf, 0, rl), 7);
}

TEST(ProtoMessageValues, FixedWidthAreLittleEndian) {
  Bytes buf(8);
  EXPECT_EQ(ProtoMessage::WriteFloat(buf, 0, 1.0f), 4);
  // 1.0f has the bit pattern 0x3F800000, stored lowest byte first.
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
  int32_t rl = 0;
  EXPECT_EQ(ProtoMessage::ReadFloat(buf, 0, rl), 1.0f);
  EXPECT_EQ(rl, 4);
  EXPECT_EQ(ProtoMessage::WriteDouble(buf, 0, -2.5), 8);
  EXPECT_EQ(ProtoMessage::ReadDouble(buf, 0, rl), -2.5);
  EXPECT_EQ(rl, 8);
  ProtoMessage::WriteSFixed32(buf, 0, -3);
  EXPECT_EQ(ProtoMessage::ReadSFixed32(buf, 0, rl), -3);
  ProtoMessage::WriteFixed64(buf, 0, 0x0102030405060708ull);
  EXPECT_EQ(buf[0], 0x08);
  EXPECT_EQ(ProtoMessage::ReadFixed64(buf, 0, rl), 0x0102030405060708ull);
  // Four bytes from position 5 would end at 9 in an array of 8; the 64-bit read from position 1
  // below ends at 9 as well.
  EXPECT_THROW(ProtoMessage::ReadFloat(buf, 5, rl), CodecOutOfRange);
  EXPECT_THROW(ProtoMessage::WriteFloat(buf, 5, 1.0f), CodecOutOfRange);
  EXPECT_THROW(ProtoMessage::ReadFixed64(buf, 1, rl), CodecOutOfRange);
}

TEST(ProtoMessageValues, ZigzagVarints) {
  Bytes buf(10);
  int32_t rl = 0;
  EXPECT_EQ(ProtoMessage::WriteSInt(buf, 0, -1), 1);
  EXPECT_EQ(buf[0], 0x01);
  EXPECT_EQ(ProtoMessage::ReadSInt(buf, 0, rl), -1);
  // Zigzag turns INT64_MIN into 64 one bits, the longest varint there is.
  EXPECT_EQ(ProtoMessage::WriteSLong(buf, 0, INT64_MIN), 10);
  EXPECT_EQ(ProtoMessage::ReadSLong(buf, 0, rl), INT64_MIN);
  // -64 maps to 127, the last one-byte value, and 64 maps to 128, the first that needs two.
  EXPECT_EQ(ProtoMessage::WriteSIntSize(-64), 1);
  EXPECT_EQ(ProtoMessage::WriteSIntSize(64), 2);
}

// buf_size is the message end the caller claims and may be smaller than bytes. When text is false,
// ReadString must return no value.
struct ReadStringCase {
  const char* name;
  Bytes bytes;
  int32_t buf_size;
  bool text;
  std::string value;
  int32_t read_len;
};

TEST(ProtoMessageValues, ReadStringTable) {
  // The length prefix alone fills ten bytes and decodes to -1; the letter behind it keeps the
  // message from ending right at the prefix.
  const Bytes minus_one{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'a'};
  const ReadStringCase cases[] = {
      {"empty", {0x00}, 1, true, "", 1},
      {"abc", {0x03, 'a', 'b', 'c'}, 4, true, "abc", 4},
      {"one past the message", {0x03, 'a', 'b', 'c'}, 3, false, "", -7},
      {"prefix past the message", {0x80, 0x01}, 1, false, "", -7},
      {"negative length", minus_one, 11, false, "", -7},
      {"utf-8 kept", {0x06, 0xE5, 0x9F, 0x8E, 0xE5, 0xA0, 0xA1}, 7, true, "\xE5\x9F\x8E\xE5\xA0\xA1", 7},
      {"invalid utf-8 kept", {0x02, 0xFF, 0xFE}, 3, true, "\xFF\xFE", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The odd starting value shows that a refused read leaves the read length untouched, which is
    // why the refused rows expect -7.
    int32_t rl = -7;
    const auto s = ProtoMessage::ReadString(c.bytes, c.buf_size, 0, rl);
    // This has to stop the test on a mismatch, because the next step dereferences s.
    ASSERT_EQ(s.has_value(), c.text);
    if (c.text) {
      EXPECT_EQ(*s, c.value);
    }
    EXPECT_EQ(rl, c.read_len);
  }
}

TEST(ProtoMessageValues, ReadStringNeverReadsPastTheArray) {
  // The caller claims more room than the array has.
  const Bytes b{0x05, 'a', 'b'};
  int32_t rl = 0;
  // A length of 5 fits the claimed 100 bytes, so the message check passes and the array's own
  // bound has to raise. Within the claim but outside the array is an exception, not an empty
  // result.
  EXPECT_THROW(ProtoMessage::ReadString(b, 100, 0, rl), CodecOutOfRange);
  EXPECT_THROW(ProtoMessage::ReadBytes(b, 100, 0, rl), CodecOutOfRange);
}

TEST(ProtoMessageValues, WriteString) {
  Bytes buf(6, 0);
  EXPECT_EQ(ProtoMessage::WriteString(buf, 6, 0, "abc"), 4);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), (Bytes{0x03, 'a', 'b', 'c'}));
  Bytes small(3, 0);
  try {
    ProtoMessage::WriteString(small, 3, 0, "abc");
    FAIL() << "no error";
  } catch (const CodecError& e) {
    // The size in the text is the room left after the prefix, 3 - 1 = 2, not the buf_size passed
    // in.
    EXPECT_STREQ(e.what(), "ZORM:WriteString error, buf_size:2 < str_len:3");
  }
  EXPECT_EQ(small[0], 0x03);  // the prefix went in before the check
  EXPECT_EQ(small[1], 0x00);
  // A buf_size that promises more than the array holds still cannot write past it.
  Bytes tiny(2, 0);
  EXPECT_THROW(ProtoMessage::WriteString(tiny, 50, 0, "abc"), CodecOutOfRange);
  EXPECT_EQ(tiny[1], 0x00);
  // The size counts UTF-8 bytes, here three for one character, and leaves out the length prefix.
  EXPECT_EQ(ProtoMessage::WriteStringSize("\xE5\x9F\x8E"), 3);
  // Around the one-byte prefix limit; the room claimed decides, not the array.
  for (size_t n : {size_t{127}, size_t{128}, size_t{300}}) {
    const std::string text(n, 'q');
    const int32_t p = n < 128 ? 1 : 2;
    Bytes big(n + 8, 0);
    EXPECT_EQ(ProtoMessage::WriteString(big, static_cast<int32_t>(big.size()), 0, text), p + static_cast<int32_t>(n));
    int32_t rl = 0;
    EXPECT_EQ(ProtoMessage::ReadString(big, static_cast<int32_t>(big.size()), 0, rl), text);
    EXPECT_EQ(rl, p + static_cast<int32_t>(n));
    // One byte less than prefix plus text must be refused, although big really has eight spare
    // bytes.
    EXPECT_THROW(ProtoMessage::WriteString(big, p + static_cast<int32_t>(n) - 1, 0, text), CodecError);
  }
}

TEST(ProtoMessageValues, Bytes) {
  Bytes buf(5, 0);
  const Bytes arr{1, 2, 3};
  EXPECT_EQ(ProtoMessage::WriteBytes(buf, 5, 0, arr), 4);
  int32_t rl = 0;
  auto back = ProtoMessage::ReadBytes(buf, 5, 0, rl);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, arr);
  const Bytes zero{0x00};
  back = ProtoMessage::ReadBytes(zero, 1, 0, rl);
  // A zero length gives a present but empty value, which callers can tell apart from a refused
  // read.
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->empty());
  try {
    ProtoMessage::WriteBytes(buf, 2, 0, arr);
    FAIL() << "no error";
  } catch (const CodecError& e) {
    // The bytes variant reports under the WriteString label too, again with the room after the
    // prefix: 2 - 1 = 1.
    EXPECT_STREQ(e.what(), "ZORM:WriteString error, buf_size:1 < arr.Length:3");
  }
}

TEST(ProtoMessageValues, UnknownFieldSizes) {
  // The size covers the value without its tag: for wire type 2 it is prefix plus content, so
  // {0x05} gives 1 + 5 = 6 even though the content is absent. It is 64 bits wide so that 5 +
  // INT32_MAX can be held.
  const struct {
    Bytes bytes;
    int32_t wire;
    int64_t size;
  } cases[] = {
      {{0x05}, 2, 6},
      {{0x05}, 3, 0},
      {{0x05}, 4, 0},
      {{0x05}, 6, 0},
      {{0x05}, 7, 0},
      {{0x96, 0x01}, 0, 2},
      {{0x00}, 1, 8},
      {{0x00}, 5, 4},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 2, 5},  // negative length adds nothing
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 2, 5 + int64_t{INT32_MAX}},  // no int overflow
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProtoMessage::GetUnknowFieldValueSize(c.bytes, 0, (1 << 3) | c.wire), c.size);
  }
}

TEST(ProtoMessageValues, PrintBinary) {
  testing::internal::CaptureStdout();
  ProtoMessage::PrintBinary(Bytes{0x0A, 0xFF, 0x00});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0A FF 00 \n");
}

}  // namespace
