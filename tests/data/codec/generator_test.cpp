// Generator features beyond the game's schema, on a test-only schema.
#include <gtest/gtest.h>

#include <vector>

#include "proto/generator_features.msg.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Generator, DefaultsOfEveryKind) {
  proto::Outer::Inner in;
  EXPECT_EQ(in.v(), -3);
  EXPECT_EQ(in.s(), "hi \"there\" \xE5\x9F\x8E");
  EXPECT_EQ(in.k(), proto::Outer::Second);
  in.set_v(5);
  in.set_s("x");
  // Clearing brings back the declared default, not zero or an empty text.
  in.clear_v();
  in.clear_s();
  EXPECT_EQ(in.v(), -3);
  EXPECT_EQ(in.s(), "hi \"there\" \xE5\x9F\x8E");
  proto::Defaults d;
  EXPECT_EQ(d.f(), 1.5f);
  EXPECT_TRUE(d.b());
  EXPECT_EQ(d.u(), 4000000000u);
  EXPECT_EQ(d.l(), -9);
  // An enum field's default is its enum's first member, whatever its value.
  proto::Holder h;
  EXPECT_EQ(h.kind(), proto::Outer::First);
  // Defaults are not sent; Parse puts them back.
  d.set_b(false);
  Bytes out(static_cast<size_t>(d.ByteSize()));
  ASSERT_TRUE(d.Serialize(out, 0));
  // Only b was set, so only b is written: 0x10 is field 2 with wire type 0, and 0x00 is false. It
  // is sent because it was set, even though the other fields' defaults stay out.
  EXPECT_EQ(out, (Bytes{0x10, 0x00}));
  proto::Defaults back;
  ASSERT_TRUE(back.Parse(out, 0, 2));
  EXPECT_FALSE(back.b());
  EXPECT_EQ(back.f(), 1.5f);
}

TEST(Generator, NestedClassesAndRequiredAbove32) {
  proto::Holder h;
  auto in = h.add_inner();
  in->set_k(proto::Outer::First);
  EXPECT_EQ(proto::Outer::Inner::kTypeName, "proto.Outer.Inner");
  EXPECT_FALSE(h.IsInitialized());
  h.set_must(1);
  // The required field's presence bit is in the second flag word, so IsInitialized has to look
  // beyond the first 32 fields.
  EXPECT_EQ(h.has_flag_1(), 1u << 7);
  EXPECT_TRUE(h.IsInitialized());
  Bytes out(static_cast<size_t>(h.ByteSize()));
  ASSERT_TRUE(h.Serialize(out, 0));
  proto::Holder back;
  ASSERT_TRUE(back.Parse(out, 0, static_cast<int32_t>(out.size())));
  ASSERT_EQ(back.inner_size(), 1);
  EXPECT_EQ(back.inner(0)->k(), proto::Outer::First);
  // These bytes are well formed, so the parse fails only because the required field is absent, and
  // it prints that reason.
  const Bytes without_must{0x08, 0x01};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(back.Parse(without_must, 0, 2));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "proto.Holder parse error, miss required field\n");
}

TEST(Generator, AClassWithoutFieldsSkipsEverything) {
  proto::Nothing n;
  // Three unknown fields: a varint, a text of one byte and a fixed 32-bit value (0x1D is field 3,
  // wire type 5). Skipped fields are not kept, so ByteSize stays 0.
  const Bytes b{0x08, 0x01, 0x12, 0x01, 'a', 0x1D, 1, 2, 3, 4};
  EXPECT_TRUE(n.Parse(b, 0, static_cast<int32_t>(b.size())));
  EXPECT_EQ(n.ByteSize(), 0);
  testing::internal::CaptureStdout();
  n.Print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
