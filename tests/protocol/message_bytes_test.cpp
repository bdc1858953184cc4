// Exact bytes of the protocol's own examples: what we write, and what we read
// out of what the server writes.
#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec_helpers.h"

namespace {

using testhelp::Decode;
using testhelp::Encode;
using testhelp::FromHex;
using testhelp::ToHex;

// One message and the exact bytes it must give. The message comes from a function, so it is made
// inside the test rather than together with the table.
struct EncodeCase {
  const char* what;
  std::function<std::unique_ptr<ProtoMessage>()> build;
  const char* hex;
};

// Fills a fresh T and hands it back as the base type, so that different messages fit one table. T
// has to be named at the call, because it cannot be deduced from a lambda.
template <typename T>
std::unique_ptr<ProtoMessage> Make(std::function<void(T&)> fill) {
  auto m = std::make_unique<T>();
  fill(*m);
  return m;
}

// Sets all five fields whatever their value. A 0 is therefore written as a field of its own, such
// as 10 00, and not skipped.
std::shared_ptr<proto::EmbattleTower> Placed(int32_t id, int32_t index, int32_t dir, int32_t x, int32_t y) {
  auto t = std::make_shared<proto::EmbattleTower>();
  t->set_tower_id(id);
  t->set_tower_index(index);
  t->set_direction(dir);
  t->set_position_x(x);
  t->set_position_y(y);
  return t;
}

// What counts is whether a setter was called, not the value given to it: false, 0 and "" all take
// up bytes. Fields come out in ascending order of their number, and a message without set fields
// gives no bytes.
const EncodeCase kEncode[] = {
    {"request envelope before any login",
     [] { return Make<proto::MessageHead>([](auto& m) {
            m.set_proto_id(ProtoID::C2SLogin);
            // An empty text still gives a tag and a length of 0, here 12 00.
            m.set_session_id("");
            m.set_user_id("");
          }); },
     "08 01 12 00 1A 00"},
    {"tutorial-step envelope",
     [] { return Make<proto::MessageHead>([](auto& m) {
            m.set_proto_id(ProtoID::C2SGuideStep);
            m.set_session_id("");
            m.set_user_id("");
          }); },
     "08 3B 12 00 1A 00"},
    {"tutorial step 3", [] { return Make<proto::C2SGuideStep>([](auto& m) { m.set_guide_step(3); }); }, "08 03"},
    {"tutorial step 16", [] { return Make<proto::C2SGuideStep>([](auto& m) { m.set_guide_step(16); }); }, "08 10"},
    {"PVP tutorial done", [] { return Make<proto::C2SPVPGuide>([](auto& m) { m.set_pvp_guide(true); }); }, "08 01"},
    {"login with empty account and password",
     [] { return Make<proto::C2SLogin>([](auto& m) {
            m.set_account("");
            m.set_password("");
          }); },
     "0A 00 12 00"},
    {"train one unit of kind 3",
     [] { return Make<proto::C2STrainMonster>([](auto& m) {
            m.set_monster_id(3);
            m.set_monster_train_count(1);
          }); },
     "08 03 10 01"},
    {"monster speed-up has no fields", [] { return std::make_unique<proto::C2SMonsterSpeedup>(); }, ""},
    {"level up tower 7", [] { return Make<proto::C2SLevelupTower>([](auto& m) { m.set_tower_id(7); }); }, "08 07"},
    {"speed up the gold base",
     [] { return Make<proto::C2SBuildingSpeedup>([](auto& m) { m.set_condition_type(2); }); }, "08 02"},
    {"tower id 0 still carries its field",
     [] { return Make<proto::C2SRefreshTower>([](auto& m) { m.set_tower_id(0); }); }, "08 00"},
    {"collect food",
     [] { return Make<proto::C2SGetYield>([](auto& m) { m.set_item_type(proto::ItemType::Food); }); }, "08 03"},
    {"buy offer 5", [] { return Make<proto::C2SBuyItem>([](auto& m) { m.set_shop_id(5); }); }, "08 05"},
    {"video diamonds have no fields", [] { return std::make_unique<proto::C2SGetDiamond>(); }, ""},
    {"PVE level 12 won with 3 stars",
     [] { return Make<proto::C2SPVESettlement>([](auto& m) {
            m.set_current_custom(12);
            m.set_star(3);
          }); },
     "08 0C 10 03"},
    {"PVP result with one killed kind",
     [] { return Make<proto::C2SPVPSettlement>([](auto& m) {
            m.set_is_victory(true);
            m.set_challenged_account("ab");
            // Needs more than 32 bits, hence the LL. It is written in groups of seven bits, lowest
            // first, which gives the six bytes 80 80 BA BB C8 2E behind tag 18.
            m.set_time_stamp(1600000000000LL);
            auto dead = std::make_shared<proto::DeadMonster>();
            dead->set_monster_id(3);
            dead->set_monster_count(2);
            // The element is written as a message inside the message: tag 22, its length 04, then
            // its own fields 08 03 10 02.
            m.add_dead_monster(dead);
          }); },
     "08 01 12 02 61 62 18 80 80 BA BB C8 2E 22 04 08 03 10 02"},
    {"PVP defeat still writes field 1",
     [] { return Make<proto::C2SPVPSettlement>([](auto& m) { m.set_is_victory(false); }); }, "08 00"},
    {"matching has no fields", [] { return std::make_unique<proto::C2SMatching>(); }, ""},
    {"layout after a reset is empty", [] { return std::make_unique<proto::C2SKeepEmbattle>(); }, ""},
    {"layout of one tower",
     [] { return Make<proto::C2SKeepEmbattle>([](auto& m) { m.add_embattle_tower(Placed(4, 0, 3, 119, 0)); }); },
     "0A 0A 08 04 10 00 18 03 20 77 28 00"},
    {"player information with two layout entries: field 32 takes two tag bytes",
     [] { return Make<proto::S2CPlayerInfo>([](auto& m) {
            m.set_success(true);
            // The tag number is 32 * 8 + 2 = 258, which no longer fits in seven bits and becomes
            // 82 02. It is repeated in front of each entry.
            m.add_embattle_tower(Placed(1, 0, 1, 2, 3));
            // A negative int32 is widened to 64 bits before writing, so -1 takes ten bytes. That
            // makes this entry 2 + 2 + 2 + 11 + 2 = 19 bytes long, the 13 in the expected text.
            m.add_embattle_tower(Placed(2, 1, 4, -1, 5));
          }); },
     "08 01 82 02 0A 08 01 10 00 18 01 20 02 28 03"
     " 82 02 13 08 02 10 01 18 04 20 FF FF FF FF FF FF FF FF FF 01 28 05"},
    {"settlement reply tags 16 and 17, and 18 of the PVP one",
     [] { return Make<proto::S2CPVPSettlement>([](auto& m) {
            // From field 16 on a tag needs two bytes: 16 * 8 = 128 is written as 80 01, and 17 * 8
            // = 136 as 88 01.
            m.set_add_exp(1);
            m.set_add_honer(2);
            // An element without any set field still appears, as tag 92 01 and length 00.
            m.add_monster(std::make_shared<proto::Monster>());
          }); },
     "80 01 01 88 01 02 92 01 00"},
    {"unsigned address of the verify message",
     [] { return Make<proto::ServerVerify>([](auto& m) {
            m.set_id(1);
            // Being unsigned, the highest value takes five bytes. As a signed -1 it would take
            // ten.
            m.set_ip(0xFFFFFFFFu);
          }); },
     "08 01 10 FF FF FF FF 0F"},
};

TEST(MessageBytes, EncodeExamples) {
  for (const EncodeCase& c : kEncode) {
    SCOPED_TRACE(c.what);
    auto msg = c.build();
    std::vector<uint8_t> want = FromHex(c.hex);
    // The announced size is checked apart from the bytes, so a size that disagrees with the
    // expected encoding is reported on its own.
    EXPECT_EQ(msg->ByteSize(), static_cast<int32_t>(want.size()));
    // Compared as text so that a failure prints both sides in readable hex.
    EXPECT_EQ(ToHex(Encode(*msg)), ToHex(want));
  }
}

TEST(MessageBytes, LoginReplyOutcomes) {
  proto::S2CLogin ok, bad;
  ASSERT_TRUE(Decode(ok, "08 01"));
  ASSERT_TRUE(Decode(bad, "08 02"));
  EXPECT_EQ(ok.error_code(), proto::S2CLogin::ErrorCode::OK);
  EXPECT_EQ(bad.error_code(), proto::S2CLogin::ErrorCode::InvalidAccountOrPassword);
}

// Empty input has to fail for these types because at least one field is required. The message
// names the type, which is why each case carries its full name.
TEST(MessageBytes, RequiredFieldsMissing) {
  struct Case {
    const char* name;
    std::unique_ptr<ProtoMessage> msg;
  };
  Case cases[] = {
      {"proto.MessageHead", std::make_unique<proto::MessageHead>()},
      {"proto.S2CLogin", std::make_unique<proto::S2CLogin>()},
      {"proto.S2CSystem", std::make_unique<proto::S2CSystem>()},
      {"proto.C2SLogin", std::make_unique<proto::C2SLogin>()},
      {"proto.ServerVerify", std::make_unique<proto::ServerVerify>()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    bool parsed = Decode(*c.msg, "");
    // Ends the capture before the checks, so that their own failure output is not swallowed with
    // it.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(parsed);
    EXPECT_NE(out.find(std::string(c.name) + " parse error, miss required field"), std::string::npos) << out;
  }
}

TEST(MessageBytes, EmptyReplyEnvelope) {
  proto::MessageHead head;
  // The parse error goes to standard output; it is captured here just to keep it out of the test's
  // output.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Decode(head, ""));
  testing::internal::GetCapturedStdout();
  // After a failed parse the getters can still be called and give 0.
  EXPECT_EQ(head.proto_id(), 0);
  EXPECT_EQ(head.server_time(), 0);
}

TEST(MessageBytes, EnvelopeWithOverlongStringKeepsWhatCameBefore) {
  // proto_id 2, then a session id claiming 9 bytes of which 2 are there, then
  // a user id the parser never reaches.
  proto::MessageHead head;
  // The parser works from front to back and does not undo anything, so id 2 remains. The reply
  // reader depends on this: a record with such an envelope still reaches the handler of its id.
  EXPECT_FALSE(Decode(head, "08 02 12 09 61 62"));
  EXPECT_EQ(head.proto_id(), 2);
  EXPECT_FALSE(head.has_session_id());
  EXPECT_FALSE(head.has_user_id());
  EXPECT_EQ(head.server_time(), 0);
}

TEST(MessageBytes, SystemNoticeNotInGame) {
  proto::S2CSystem notice;
  ASSERT_TRUE(Decode(notice, "08 02"));
  EXPECT_EQ(notice.msg_type(), proto::S2CSystem::Type::NotInGame);
}

// A reply may leave out everything but the success flag. Numbers then read 0, flags false and
// lists empty, so a reader cannot take a 0 here as a value the server sent.
TEST(MessageBytes, PlayerInformationWithOnlySuccess) {
  proto::S2CPlayerInfo info;
  ASSERT_TRUE(Decode(info, "08 01"));
  EXPECT_TRUE(info.success());
  EXPECT_EQ(info.gold(), 0);
  EXPECT_EQ(info.main_base_level(), 0);
  EXPECT_FALSE(info.main_base_level_markup());
  EXPECT_EQ(info.monster_tower_level_time_stamp(), 0);
  EXPECT_EQ(info.guide_step(), 0);
  EXPECT_FALSE(info.pvp_guide());
  EXPECT_EQ(info.embattle_tower_size(), 0);
}

TEST(MessageBytes, AttackWithoutTimeAndTheCapitalSuccess) {
  proto::Challenged attack;
  // 0A 01 78 is field 1 with the text "x", and 50 is field 10 (10 * 8 = 80). The time stamp
  // between them is missing and reads as 0.
  ASSERT_TRUE(Decode(attack, "0A 01 78 50 01"));
  EXPECT_EQ(attack.challenge_account(), "x");
  EXPECT_FALSE(attack.has_time_stamp());
  EXPECT_EQ(attack.time_stamp(), 0);
  EXPECT_TRUE(attack.has_Success());
  EXPECT_TRUE(attack.Success());
}

TEST(MessageBytes, TrainingReplies) {
  proto::S2CTrainMonster full;
  // 0D is 13, the number of WeightMax. With nothing behind it, the remaining fields read as 0.
  ASSERT_TRUE(Decode(full, "08 0D"));
  EXPECT_EQ(full.error_code(), proto::S2CTrainMonster::ErrorCode::WeightMax);
  EXPECT_EQ(full.diamond(), 0);
  EXPECT_EQ(full.monster_id(), 0);

  proto::S2CRefreshMonster state;
  ASSERT_TRUE(Decode(state, "08 01 18 03 20 02 28 00 30 00"));
  EXPECT_TRUE(state.success());
  EXPECT_EQ(state.monster_id(), 3);
  EXPECT_EQ(state.monster_count(), 2);
  EXPECT_EQ(state.monster_train_count(), 0);
  // A false that was sent is told from one that was not only by the has_ call; the value alone is
  // the same in both cases.
  EXPECT_TRUE(state.has_monster_train_markup());
  EXPECT_FALSE(state.monster_train_markup());
}

TEST(MessageBytes, TutorialReplies) {
  proto::S2CGuideStep saved;
  // 12 00 is a text that is present but empty, so has_msg() is true while msg() gives "".
  ASSERT_TRUE(Decode(saved, "08 01 12 00 18 05"));
  EXPECT_TRUE(saved.success());
  EXPECT_TRUE(saved.has_msg());
  EXPECT_EQ(saved.msg(), "");
  EXPECT_EQ(saved.guide_step(), 5);

  proto::S2CGuideStep refused;
  ASSERT_TRUE(Decode(refused, "08 00"));
  // A refusal is an explicit 08 00. Without looking at has_success() it could not be told from a
  // reply that lacks the field.
  EXPECT_TRUE(refused.has_success());
  EXPECT_FALSE(refused.success());
}

TEST(MessageBytes, AbsentErrorCodeReadsAsOk) {
  proto::S2CLevelupTower tower;
  ASSERT_TRUE(Decode(tower, "10 05"));  // diamonds only
  // The getter answers OK for a missing code, so only has_error_code() can tell a missing code
  // from one the server really sent.
  EXPECT_FALSE(tower.has_error_code());
  EXPECT_EQ(tower.error_code(), proto::S2CLevelupTower::ErrorCode::OK);
  EXPECT_EQ(tower.gold(), 0);

  proto::S2CGetChapterReward reward;
  // Empty input parses here, unlike for the types in RequiredFieldsMissing, because this message
  // has no required field.
  ASSERT_TRUE(Decode(reward, ""));
  EXPECT_EQ(reward.error_code(), proto::S2CGetChapterReward::ErrorCode::OK);

  proto::S2CMatching match;
  ASSERT_TRUE(Decode(match, "10 03"));
  EXPECT_EQ(match.error_code(), proto::S2CMatching::ErrorCode::OK);
  EXPECT_EQ(match.challenged_tower_size(), 0);
  EXPECT_EQ(match.embattle_tower_size(), 0);
}

TEST(MessageBytes, AbsentItemTypeReadsAsDiamond) {
  proto::S2CGetYield yield;
  // 20 64 is field 4 with 100 and 28 0A is field 5 with 10. No item type is sent, so it falls back
  // to Diamond, even though the reply carries amounts.
  ASSERT_TRUE(Decode(yield, "20 64 28 0A"));
  EXPECT_EQ(yield.item_type(), proto::ItemType::Diamond);
  EXPECT_EQ(yield.count(), 100);
  EXPECT_EQ(yield.add_count(), 10);
  proto::S2CGetItem item;
  ASSERT_TRUE(Decode(item, ""));
  EXPECT_EQ(item.item_type(), proto::ItemType::Diamond);
}

TEST(MessageBytes, UnlistedCodesAreKeptAsTheyCame) {
  proto::S2CRefreshBuilding building;
  ASSERT_TRUE(Decode(building, "08 01 18 06"));
  EXPECT_EQ(building.condition_type(), 6);
  proto::S2CBuildingSpeedup speedup;
  // Hex 63 is 99. A number without a name in the enum is neither refused nor turned into a
  // default, so code that switches on it has to expect values outside the list.
  ASSERT_TRUE(Decode(speedup, "08 63"));
  EXPECT_EQ(static_cast<int32_t>(speedup.error_code()), 99);
}

TEST(MessageBytes, EmptyMonsterElementOfThePvpReply) {
  proto::S2CPVPSettlement result;
  // 92 01 00 is field 18 with an element of length 0. It counts as one monster whose fields all
  // read 0, so the list's size says nothing about whether its entries carry data.
  ASSERT_TRUE(Decode(result, "08 01 92 01 00"));
  ASSERT_EQ(result.monster_size(), 1);
  EXPECT_EQ(result.monster(0)->monster_id(), 0);
  EXPECT_EQ(result.monster(0)->monster_count(), 0);
  EXPECT_EQ(result.gold(), 0);
}

TEST(MessageBytes, MatchingReplyListsOwnNoBitsAndLaterFieldsStillWork) {
  proto::S2CMatching match;
  // 10: one tower (id 5, level 2); 11: one layout entry; 12: "ab"; 13: 7.
  ASSERT_TRUE(Decode(match, "52 04 08 05 10 02 5A 02 08 05 62 02 61 62 68 07"));
  ASSERT_EQ(match.challenged_tower_size(), 1);
  EXPECT_EQ(match.challenged_tower(0)->tower_level(), 2);
  ASSERT_EQ(match.embattle_tower_size(), 1);
  EXPECT_EQ(match.embattle_tower(0)->tower_id(), 5);
  EXPECT_EQ(match.challenged_account(), "ab");
  EXPECT_EQ(match.time_stamp(), 7);
  // This flag belongs to a field behind two lists. Lists are asked for their size instead of a
  // has_ flag, and the flags of the fields after them must still be the right ones.
  EXPECT_TRUE(match.has_time_stamp());
}

}  // namespace
