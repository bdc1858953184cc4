// Request frames byte for byte, the frame limits, and the dump that hides the ids.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../codec_helpers.h"
#include "protocol/http/request_frame.h"
#include "protocol/messages.h"
#include "support/reply_bytes.h"

namespace {

using httpframe::BuildRequestFrame;
using httpframe::DumpFrame;
using testhelp::ToHex;

// An optional that holds an empty text: the field is written with length 0, as 12 00 or 1A 00.
// With std::nullopt the field is missing from the envelope altogether.
const std::optional<std::string> kEmpty = std::string();

// Builds a frame that is expected to succeed. A refusal is reported with its reason and an empty
// frame is returned, so the caller's comparison fails instead of reading an optional without a
// value.
httpframe::RequestFrame Frame(int32_t id, const ProtoMessage& msg, std::optional<std::string> session = kEmpty,
                              std::optional<std::string> user = kEmpty) {
  std::string why;
  auto f = BuildRequestFrame(id, msg, session, user, why);
  EXPECT_TRUE(f.has_value()) << why;
  return f.value_or(httpframe::RequestFrame{});
}

TEST(RequestFrame, TutorialStepBeforeAnyLoginComesOutByteForByte) {
  proto::C2SGuideStep step;
  step.set_guide_step(3);
  const auto f = Frame(ProtoID::C2SGuideStep, step);
  // 0D is the whole frame including the length word itself: 4 + 1 + 6 + 2 = 13. 06 is the envelope
  // size, 08 3B is id 59, 12 00 and 1A 00 are the empty ids, and 08 03 is the body. The body has
  // no length of its own and runs to the end of the frame.
  EXPECT_EQ(ToHex(f.bytes), "0D 00 00 00 06 08 3B 12 00 1A 00 08 03");
  EXPECT_EQ(f.id, ProtoID::C2SGuideStep);
}

TEST(RequestFrame, Cases) {
  proto::C2SLogin login;
  login.set_account("ab");
  login.set_password("pw");
  proto::C2SGuideStep step;
  step.set_guide_step(3);
  proto::C2SMonsterSpeedup empty;
  struct Case {
    const char* name;
    int32_t id;
    // Points at the messages declared above, which must live as long as the table.
    const ProtoMessage* msg;
    std::optional<std::string> session, user;
    const char* hex;
  };
  // The first byte follows each change in the envelope: with both ids filled it is 4 + 1 + 9 + 2 =
  // 16 (10), without a session 4 + 1 + 5 + 2 = 12 (0C), and with neither id nor body 4 + 1 + 2 =
  // 7.
  const Case cases[] = {
      {"login before any login", 1, &login, kEmpty, kEmpty, "13 00 00 00 06 08 01 12 00 1A 00 0A 02 61 62 12 02 70 77"},
      {"a message without fields: nothing behind the envelope", 49, &empty, kEmpty, kEmpty,
       "0B 00 00 00 06 08 31 12 00 1A 00"},
      {"ids after a login", 59, &step, std::string("s1"), std::string("u"), "10 00 00 00 09 08 3B 12 02 73 31 1A 01 75 08 03"},
      {"an id without text is left out", 59, &step, std::nullopt, std::string("u"), "0C 00 00 00 05 08 3B 1A 01 75 08 03"},
      {"neither id", 49, &empty, std::nullopt, std::nullopt, "07 00 00 00 02 08 31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToHex(Frame(c.id, *c.msg, c.session, c.user).bytes), c.hex);
  }
}

TEST(RequestFrame, EnvelopeOverItsByteIsRefused) {
  proto::C2SGuideStep step;
  std::string why;
  // 2 (id) + 1 + 2 (length) + n (session) + 2 (user) = 255 at n = 248.
  const auto fits = BuildRequestFrame(59, step, std::string(248, 's'), kEmpty, why);
  ASSERT_TRUE(fits.has_value()) << why;
  // Byte 4 holds the envelope size, right behind the length word. One byte ends at 255, so one
  // more session character has to be refused rather than wrap to 0.
  EXPECT_EQ(fits->bytes[4], 255);
  const auto refused = BuildRequestFrame(59, step, std::string(249, 's'), kEmpty, why);
  EXPECT_FALSE(refused.has_value());
  EXPECT_NE(why.find("envelope of 256 bytes"), std::string::npos) << why;
}

TEST(RequestFrame, BodyOverTheLimitIsRefusedAndTheLimitItselfFits) {
  proto::C2SLogin login;
  login.set_password("p");
  // Body: 0A <3-byte length> account, 12 01 'p' = 4 + n + 3.
  login.set_account(std::string(32767 - 7, 'a'));
  std::string why;
  const auto fits = BuildRequestFrame(1, login, kEmpty, kEmpty, why);
  ASSERT_TRUE(fits.has_value()) << why;
  // 5 bytes of length word and envelope size, 6 of envelope, then the largest body: 32778 in all.
  EXPECT_EQ(fits->bytes.size(), 5u + 6u + 32767u);
  EXPECT_EQ(fits->bytes[3], 0);
  // One character more makes the body 32768. The length of the account still takes three bytes, so
  // nothing else moves.
  login.set_account(std::string(32767 - 6, 'a'));
  EXPECT_FALSE(BuildRequestFrame(1, login, kEmpty, kEmpty, why).has_value());
  EXPECT_NE(why.find("body of 32768 bytes"), std::string::npos) << why;
}

// Session, user and body all differ in length here, so a wrong boundary between envelope and body
// would show in at least one of the fields read back.
TEST(RequestFrame, TheFrameReadsBackAsTheServerWouldReadIt) {
  proto::C2SLevelupTower up;
  up.set_tower_id(7);
  const auto f = Frame(ProtoID::C2SLevelupTower, up, std::string("sess"), std::string("user-1"));
  const auto r = replybytes::ReadRequest(f.bytes);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.head.proto_id(), 19);
  EXPECT_EQ(r.head.session_id(), "sess");
  EXPECT_EQ(r.head.user_id(), "user-1");
  // The envelope type is shared with replies, but a request leaves the server time out.
  EXPECT_FALSE(r.head.has_server_time());
  proto::C2SLevelupTower back;
  ASSERT_TRUE(back.Parse(r.body, 0, static_cast<int32_t>(r.body.size())));
  EXPECT_EQ(back.tower_id(), 7);
}

// Each byte of an id becomes one star, while the tags 18 and 26 and the lengths stay readable.
// "s1" thus shows as "18 2 * *", and an empty id as "18 0" with no star. The blank after the last
// byte is part of the text.
TEST(RequestFrame, DumpIsDecimalBytesEachFollowedByABlankWithTheIdsHidden) {
  proto::C2SGuideStep step;
  step.set_guide_step(3);
  EXPECT_EQ(DumpFrame(Frame(59, step)), "13 0 0 0 6 8 59 18 0 26 0 8 3 ");
  EXPECT_EQ(DumpFrame(Frame(59, step, std::string("s1"), std::string("u"))),
            "16 0 0 0 9 8 59 18 2 * * 26 1 * 8 3 ");
  EXPECT_EQ(DumpFrame(Frame(59, step, std::nullopt, std::string("uu"))), "13 0 0 0 6 8 59 26 2 * * 8 3 ");
}

}  // namespace
