// Our codec against the server's own libprotobuf classes, both ways, on
// random messages of every class of the protocol.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec_helpers.h"
#include "account.pb.h"
#include "envelope.pb.h"
#include "player.pb.h"
#include "peer_random.h"
#include "protocol/messages.h"

namespace {

namespace gpb = google::protobuf;
using testhelp::Encode;
using testhelp::ToHex;

// Lets the tests below make and print a message knowing only its name. The type is fixed inside
// the two functions when Entry<T>() builds them, so print must be given a message that came from
// make of the same entry.
struct OurClass {
  std::function<std::unique_ptr<ProtoMessage>()> make;
  std::function<std::string(const ProtoMessage&)> print;
};

template <typename T>
std::pair<std::string, OurClass> Entry() {
  // Six is the length of "proto.", so "proto.Tower" becomes "Tower". That is the short form
  // Descriptor::name() returns, which is what the lookups in this map use.
  return {std::string(T::kTypeName.substr(6)),  // without "proto."
          {[] { return std::make_unique<T>(); },
           [](const ProtoMessage& m) {
             std::string s;
             // The cast is unchecked: a message of another class would be undefined behaviour
             // here, not a failed test.
             static_cast<const T&>(m).PrintTo(s);
             return s;
           }}};
}

const std::map<std::string, OurClass>& OurClasses() {
  // Built once, on the first call. A class added to the protocol needs an entry here, or the first
  // test reports the sets as different and the random test stops at its lookup. A name entered
  // twice collapses into one key, so the map's size counts distinct names.
  static const std::map<std::string, OurClass> classes = {
      Entry<proto::MessageHead>(),
      Entry<proto::C2SLogin>(), Entry<proto::S2CLogin>(), Entry<proto::C2SRegister>(),
      Entry<proto::S2CRegister>(), Entry<proto::C2SGetCode>(), Entry<proto::S2CGetCode>(),
      Entry<proto::C2SUpdatePassword>(), Entry<proto::S2CUpdatePassword>(), Entry<proto::S2CSystem>(),
      Entry<proto::ServerVerify>(),
      Entry<proto::EmbattleTower>(), Entry<proto::Tower>(), Entry<proto::Monster>(), Entry<proto::Custom>(),
      Entry<proto::ChapterReward>(), Entry<proto::ChallengedTower>(), Entry<proto::ChallengeMonster>(),
      Entry<proto::Challenged>(), Entry<proto::S2CPlayerInfo>(), Entry<proto::S2CTowerInfo>(),
      Entry<proto::S2CCustomInfo>(), Entry<proto::S2CMonsterInfo>(), Entry<proto::C2SChallengedInfo>(),
      Entry<proto::S2CChallengedInfo>(), Entry<proto::S2CChapterRewardInfo>(),
      Entry<proto::C2SRefreshMonster>(), Entry<proto::S2CRefreshMonster>(), Entry<proto::C2STrainMonster>(),
      Entry<proto::S2CTrainMonster>(), Entry<proto::C2SMonsterSpeedup>(), Entry<proto::S2CMonsterSpeedup>(),
      Entry<proto::C2SGuideStep>(), Entry<proto::S2CGuideStep>(), Entry<proto::C2SMonsterTowerGuide>(),
      Entry<proto::S2CMonsterTowerGuide>(), Entry<proto::C2SPVPGuide>(), Entry<proto::S2CPVPGuide>(),
      Entry<proto::C2SRefreshTower>(), Entry<proto::S2CRefreshTower>(), Entry<proto::C2SLevelupTower>(),
      Entry<proto::S2CLevelupTower>(), Entry<proto::C2SRefreshBuilding>(), Entry<proto::S2CRefreshBuilding>(),
      Entry<proto::C2SLevelupBuilding>(), Entry<proto::S2CLevelupBuilding>(),
      Entry<proto::C2SBuildingSpeedup>(), Entry<proto::S2CBuildingSpeedup>(), Entry<proto::C2STowerSpeedup>(),
      Entry<proto::S2CTowerSpeedup>(),
      Entry<proto::C2SGetYield>(), Entry<proto::S2CGetYield>(), Entry<proto::C2SGetItem>(),
      Entry<proto::S2CGetItem>(), Entry<proto::C2SGetChapterReward>(), Entry<proto::S2CGetChapterReward>(),
      Entry<proto::C2SGetDiamond>(), Entry<proto::S2CGetDiamond>(), Entry<proto::C2SBuyItem>(),
      Entry<proto::S2CBuyItem>(),
      Entry<proto::C2SPVESettlement>(), Entry<proto::S2CPVESettlement>(), Entry<proto::DeadMonster>(),
      Entry<proto::C2SPVPSettlement>(), Entry<proto::S2CPVPSettlement>(), Entry<proto::C2SKeepEmbattle>(),
      Entry<proto::S2CKeepEmbattle>(), Entry<proto::C2SMatching>(), Entry<proto::S2CMatching>(),
  };
  return classes;
}

// Every message type the server's description declares, from all its files.
std::vector<const gpb::Descriptor*> PeerTypes() {
  // A generated class leads to the pool it is registered in, and the other files are then looked
  // up there by the name they were compiled under. MessageHead serves only as the way in.
  const gpb::DescriptorPool* pool = wire::MessageHead::descriptor()->file()->pool();
  std::vector<const gpb::Descriptor*> out;
  for (const char* file : {"envelope.proto", "account.proto", "player.proto", "monster.proto",
                           "guide.proto", "upgrade.proto", "resource.proto", "battle.proto"}) {
    const gpb::FileDescriptor* fd = pool->FindFileByName(file);
    // ADD_FAILURE marks the test failed but lets it go on, so the types of the remaining files are
    // still returned. An ASSERT would not compile here, as it needs a function returning void.
    if (fd == nullptr) {
      ADD_FAILURE() << "peer file missing: " << file;
      continue;
    }
    // message_type() covers the top-level messages of a file; a message declared inside another
    // one would not be listed.
    for (int i = 0; i < fd->message_type_count(); ++i) out.push_back(fd->message_type(i));
  }
  return out;
}

TEST(PeerCheck, BothSidesDeclareTheSameClasses) {
  std::set<std::string> peer;
  for (const gpb::Descriptor* d : PeerTypes()) peer.insert(d->name());
  std::set<std::string> ours;
  for (const auto& [name, cls] : OurClasses()) ours.insert(name);
  EXPECT_EQ(peer, ours);
  // The comparison above cannot notice a class that is gone from both sides at once; the fixed
  // count does. It has to change together with the protocol.
  EXPECT_EQ(ours.size(), 69u);
}

TEST(PeerCheck, RandomMessagesOfEveryClassBothWays) {
  // The seed is fixed, so a failure comes back on the next run. One generator runs through all the
  // classes, so adding a field or a draw changes the messages of the classes after it too.
  std::mt19937_64 rng(20260101);
  const auto& ours = OurClasses();
  for (const gpb::Descriptor* desc : PeerTypes()) {
    SCOPED_TRACE(desc->name());
    auto it = ours.find(desc->name());
    // A fatal check inside the loop: the first class without an entry ends the whole test, and the
    // classes after it are not tried.
    ASSERT_NE(it, ours.end());
    // The factory keeps ownership of the prototype, which is the class's shared default instance.
    // New() hands out a separate empty message owned by the caller, hence the unique_ptr each
    // round.
    const gpb::Message* prototype = gpb::MessageFactory::generated_factory()->GetPrototype(desc);
    for (int round = 0; round < 150; ++round) {
      std::unique_ptr<gpb::Message> theirs(prototype->New());
      peer::FillRandom(*theirs, rng);
      // FillRandom sets the required fields, which serializing a complete message depends on. From
      // here to the end of the round this local hides the namespace wire.
      std::string wire = theirs->SerializeAsString();
      std::vector<uint8_t> theirs_bytes(wire.begin(), wire.end());

      // Their bytes in our class: the same values, field by field.
      auto mine = it->second.make();
      ASSERT_TRUE(mine->Parse(theirs_bytes, 0, static_cast<int32_t>(theirs_bytes.size())))
          << ToHex(theirs_bytes);
      // Both texts name each field in order and give a value only where the field is present, so a
      // lost field, an invented one and a value under the wrong name all show as a difference.
      EXPECT_EQ(it->second.print(*mine), peer::PrintText(*theirs)) << ToHex(theirs_bytes);

      // Our bytes in their class: byte-identical, and the same message.
      std::vector<uint8_t> mine_bytes = Encode(*mine);
      // Equal bytes ask more than equal values: our encoder has to write fields in the same order
      // and numbers in the same varint length as libprotobuf. Hex keeps a failure readable.
      EXPECT_EQ(ToHex(mine_bytes), ToHex(theirs_bytes));
      std::unique_ptr<gpb::Message> back(prototype->New());
      ASSERT_TRUE(back->ParseFromArray(mine_bytes.data(), static_cast<int>(mine_bytes.size())));
      // A field number the peer does not declare would not fail the parse; it would land among the
      // unknown fields, so that is checked apart.
      EXPECT_TRUE(back->GetReflection()->GetUnknownFields(*back).empty());
      // Equals also compares presence: a field set to its default value differs from one that was
      // not set.
      EXPECT_TRUE(gpb::util::MessageDifferencer::Equals(*back, *theirs))
          << back->ShortDebugString() << "\n" << theirs->ShortDebugString();
    }
  }
}

// Hand-picked values go in through our setters and come out through the peer's typed accessors,
// which ties each name on our side to the same name on theirs. The random test starts from the
// peer's bytes and does not use our setters.
TEST(PeerCheck, MessagesBuiltWithOurSettersDecodeInThePeer) {
  proto::S2CPlayerInfo info;
  info.set_success(true);
  info.set_msg("好");
  info.set_name("player");
  info.set_gold(-5);
  info.set_honor(9);
  // The tag is the field number shifted left by 3: 16 << 3 is 128, one more than a single varint
  // byte can hold.
  info.set_main_base_level_time_stamp(1600000000000LL);  // field 16: two tag bytes
  // False is also the default, so this must still be written out. The has_ checks below tell it
  // from the food markup, which is not set at all.
  info.set_gold_base_level_markup(false);
  info.set_monster_tower_level_time_stamp(-1);
  info.set_guide_step(16);
  info.set_pvp_guide(true);  // field 31, the last one-word bit
  auto placed = info.add_embattle_tower();
  placed->set_tower_id(3);
  placed->set_position_y(-2);
  // An element with nothing set still takes a tag and a length of 0 on the wire. Dropping it would
  // make the list one shorter.
  info.add_embattle_tower();

  wire::S2CPlayerInfo theirs;
  std::vector<uint8_t> bytes = Encode(info);
  ASSERT_TRUE(theirs.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_TRUE(theirs.success());
  EXPECT_EQ(theirs.msg(), "好");
  EXPECT_EQ(theirs.gold(), -5);
  EXPECT_EQ(theirs.honor(), 9);
  EXPECT_EQ(theirs.main_base_level_time_stamp(), 1600000000000LL);
  EXPECT_TRUE(theirs.has_gold_base_level_markup());
  EXPECT_FALSE(theirs.has_food_base_level_markup());
  EXPECT_EQ(theirs.monster_tower_level_time_stamp(), -1);
  EXPECT_EQ(theirs.guide_step(), 16);
  EXPECT_TRUE(theirs.pvp_guide());
  ASSERT_EQ(theirs.embattle_tower_size(), 2);
  EXPECT_EQ(theirs.embattle_tower(0).tower_id(), 3);
  EXPECT_EQ(theirs.embattle_tower(0).position_y(), -2);
  EXPECT_EQ(theirs.embattle_tower(1).ByteSizeLong(), 0u);
  const std::string again = theirs.SerializeAsString();
  EXPECT_EQ(ToHex(bytes), ToHex(std::vector<uint8_t>(again.begin(), again.end())));

  // Three lists in one message, one element in each, so every list is tied to its own field
  // number.
  proto::Challenged attack;
  attack.set_Success(true);
  attack.add_challenge_monster()->set_monster_count(4);
  attack.add_challenged_tower()->set_tower_level(2);
  attack.add_challenged_embattle_tower()->set_direction(4);
  wire::Challenged peer_attack;
  bytes = Encode(attack);
  ASSERT_TRUE(peer_attack.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_TRUE(peer_attack.success());  // protoc lowers the accessor
  EXPECT_EQ(peer_attack.challenge_monster(0).monster_count(), 4);
  EXPECT_EQ(peer_attack.challenged_tower(0).tower_level(), 2);
  EXPECT_EQ(peer_attack.challenged_embattle_tower(0).direction(), 4);
}

TEST(PeerCheck, AnUnlistedOutcomeCodeIsKeptByUsNotByThePeer) {
  // We read a reply's code as it comes; libprotobuf sets unknown enum values
  // aside, so for it a login reply of code 99 lacks its required field.
  const std::vector<uint8_t> bytes = testhelp::FromHex("08 63");
  // 0x08 is field 1 with wire type 0 (1 << 3 | 0), and 0x63 is the varint 99.
  proto::S2CLogin ours;
  ASSERT_TRUE(testhelp::Decode(ours, bytes));
  EXPECT_EQ(static_cast<int32_t>(ours.error_code()), 99);
  wire::S2CLogin theirs;
  // ParseFromArray returns false when a required field is missing, even if the bytes themselves
  // are well formed.
  EXPECT_FALSE(theirs.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace
