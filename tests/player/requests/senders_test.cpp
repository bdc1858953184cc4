// Every sender's request as the transport queues it, before anything is posted: the id in the
// envelope and the body byte for byte (bytes written out by hand from the wire format, so a
// sender and the codec cannot agree on a mistake), plus the one side effect a sender has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "support/player_state.h"
#include "support/reply_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The message queue and the player records are static, shared by the whole process, so each test
// starts from a reset and leaves a reset behind. Tests fill the records, call a sender and read
// what it put in the queue; the answer from a server plays no part.
class Senders : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
  }
  // Resets again afterwards, so that no queued message, placed tower or tutorial flag reaches a
  // later test in the same process.
  void TearDown() override {
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
  }

  // The one request `send` queued: no transport exists, so it waits in the queue.
  static replybytes::Request Sent(const std::function<void()>& send) {
    // Empties the queue first, so the count below covers only what this one call adds.
    HttpGameNetwork::msgBufList.clear();
    send();
    EXPECT_EQ(HttpGameNetwork::msgBufList.size(), 1u);
    // EXPECT_EQ records a failure but does not stop, and front() on an empty list is undefined, so
    // this returns a default request. An expected empty body may then still match, but the test
    // has already failed.
    if (HttpGameNetwork::msgBufList.size() != 1) return {};
    const auto& frame = HttpGameNetwork::msgBufList.front().frame;
    replybytes::Request r = replybytes::ReadRequest(frame.bytes);
    EXPECT_TRUE(r.ok);
    // The id is held twice, beside the bytes in the queued frame and inside the encoded envelope,
    // and the two have to agree.
    EXPECT_EQ(frame.id, r.head.proto_id());
    return r;
  }

  // Builds one placement record. TowerId and TowerIndex are separate: the same id may be placed
  // more than once, each time with its own index.
  static std::shared_ptr<EmbattleTowerData> Placed(int id, int index, Define::Direction d, float x, float y) {
    auto t = std::make_shared<EmbattleTowerData>();
    t->TowerId = id;
    t->TowerIndex = index;
    t->Direction = d;
    t->PositionX = x;
    t->PositionY = y;
    return t;
  }
  static std::shared_ptr<DeadMonsterData> Dead(int id, int count) {
    auto d = std::make_shared<DeadMonsterData>();
    d->MonsterId = id;
    d->MonsterCount = count;
    return d;
  }
};

// One row of the table: the state to set up, the call to make, and the id and body expected from
// it. The name appears in the failure trace.
struct Case {
  const char* name;
  std::function<void()> arrange;  // records the sender reads
  std::function<void()> send;
  int32_t id;
  Bytes body;
};

// 1700000000000 ms as a varint.
#define TS_1700000000000 0x80, 0xD0, 0x95, 0xFF, 0xBC, 0x31
// -40 as a 32-bit integer on the wire: ten bytes.
#define MINUS_40 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01

// Each body is a run of key and value pairs, the key being field number times 8 plus wire type:
// 0x08 is field 1 as a varint, 0x12 is field 2 with a length. Varints put the low seven bits
// first, so 300 = 2 * 128 + 44 becomes 0xAC, 0x02, and 1001 = 7 * 128 + 105 becomes 0xE9, 0x07.
TEST_F(Senders, EachSenderQueuesItsIdAndExactlyItsFields) {
  using CT = proto::ConditionReference::ConditionType;
  // For rows whose sender takes all it needs from its arguments, and for rows that check what goes
  // out from freshly reset records.
  const auto nothing = [] {};
  const std::vector<Case> cases = {
      {"login as typed", nothing, [] { PlayerSystem::SendLogin("ann", "p w"); }, 1,
       {0x0A, 3, 'a', 'n', 'n', 0x12, 3, 'p', ' ', 'w'}},
      {"login with empty texts keeps both fields", nothing, [] { PlayerSystem::SendLogin("", ""); }, 1,
       {0x0A, 0, 0x12, 0}},
      {"register", nothing, [] { PlayerSystem::SendRegister("bob", "secret"); }, 3,
       {0x0A, 3, 'b', 'o', 'b', 0x12, 6, 's', 'e', 'c', 'r', 'e', 't'}},
      {"phone code", nothing, [] { PlayerSystem::SendGetCode("555"); }, 5, {0x0A, 3, '5', '5', '5'}},
      {"new password travels under id 7", nothing, [] { PlayerSystem::SendUpdatePassword("ann", "np", "42"); }, 7,
       {0x0A, 3, 'a', 'n', 'n', 0x12, 2, 'n', 'p', 0x1A, 2, '4', '2'}},
      {"refresh tower", nothing, [] { PlayerSystem::SendRefreshTower(3); }, 17, {0x08, 3}},
      {"level up tower (two-byte id)", nothing, [] { PlayerSystem::SendLevelupTower(300); }, 19, {0x08, 0xAC, 0x02}},
      {"refresh building", nothing, [] { PlayerSystem::SendRefreshBuilding(CT::GoldBase); }, 21, {0x08, 2}},
      {"level up building", nothing, [] { PlayerSystem::SendLevelupBuilding(CT::MonsterTower); }, 23, {0x08, 5}},
      {"refresh monster", nothing, [] { PlayerSystem::SendRefreshMonster(7); }, 27, {0x08, 7}},
      {"train one unit", nothing, [] { PlayerSystem::SendTrainMonster(7, 1); }, 29, {0x08, 7, 0x10, 1}},
      {"collect wood", nothing, [] { PlayerSystem::SendGetYield(proto::ItemType::Wood); }, 31, {0x08, 4}},
      {"monster drop", nothing, [] { PlayerSystem::SendGetItem(1001); }, 33, {0x08, 0xE9, 0x07}},
      {"PVE result", nothing, [] { PlayerSystem::SendPVESettlement(12, 2); }, 35, {0x08, 12, 0x10, 2}},
      {"PVP defeat without a kill still carries the match",
       [] {
         // Account and time stamp are sent whatever the outcome, and the defeat itself is written
         // as 0x08, 0 rather than left out. With no dead monsters recorded, field 4 does not
         // appear at all.
         ChallengeData::ChallengedAccount = "rival";
         ChallengeData::TimeStamp = 1700000000000;
       },
       [] { PlayerSystem::SendPVPSettlement(false); }, 37,
       {0x08, 0, 0x12, 5, 'r', 'i', 'v', 'a', 'l', 0x18, TS_1700000000000}},
      {"PVP victory with the tally in its order",
       [] {
         ChallengeData::ChallengedAccount = "rival";
         ChallengeData::TimeStamp = 1700000000000;
         // Each entry becomes its own field 4 (0x22) of four bytes: monster 3 killed twice gives
         // 0x08, 3, 0x10, 2. The entries keep the order of the list.
         MonsterSystem::DeadMonsterDatas = {Dead(3, 2), Dead(5, 1)};
       },
       [] { PlayerSystem::SendPVPSettlement(true); }, 37,
       {0x08, 1, 0x12, 5, 'r', 'i', 'v', 'a', 'l', 0x18, TS_1700000000000,  //
        0x22, 4, 0x08, 3, 0x10, 2, 0x22, 4, 0x08, 5, 0x10, 1}},
      {"PVP result before any match: no account", nothing, [] { PlayerSystem::SendPVPSettlement(false); }, 37,
       {0x08, 0, 0x18, 0}},
      {"empty layout", nothing, [] { PlayerSystem::SendKeepEmbattle(false); }, 39, {}},
      {"three towers in placement order, positions toward zero",
       [] {
         // The fraction is cut off, not rounded: 119.9 gives 119, -40.7 gives -40, -0.9 gives 0
         // and 3.99 gives 3. The first element is 19 bytes long, nine for the keys and small
         // values plus ten for the negative y; the other two need 10 bytes each. Direction None is
         // still written, as 0x18, 0.
         PlayerSystem::EmbattleTowerDatas = {Placed(4, 1, Define::Direction::Up, 119.9f, -40.7f),
                                             Placed(2, 2, Define::Direction::None, 0.5f, 10.f),
                                             Placed(4, 5, Define::Direction::Right, -0.9f, 3.99f)};
       },
       [] { PlayerSystem::SendKeepEmbattle(false); }, 39,
       {0x0A, 19, 0x08, 4, 0x10, 1, 0x18, 1, 0x20, 119, 0x28, MINUS_40,  //
        0x0A, 10, 0x08, 2, 0x10, 2, 0x18, 0, 0x20, 0, 0x28, 10,          //
        0x0A, 10, 0x08, 4, 0x10, 5, 0x18, 4, 0x20, 0, 0x28, 3}},
      {"matching", nothing, [] { PlayerSystem::SendMatching(); }, 41, {}},
      {"building speed-up", nothing, [] { PlayerSystem::SendBuildingSpeedup(CT::MainBase); }, 45, {0x08, 1}},
      {"tower speed-up", nothing, [] { PlayerSystem::SendTowerSpeedup(4); }, 47, {0x08, 4}},
      {"monster speed-up", nothing, [] { PlayerSystem::SendMonsterSpeedup(); }, 49, {}},
      {"chapter reward", nothing, [] { PlayerSystem::SendGetChapterReward(2); }, 53, {0x08, 2}},
      {"video diamonds", nothing, [] { PlayerSystem::SendGetDiamond(); }, 55, {}},
      {"buy an offer", nothing, [] { PlayerSystem::SendBuyItem(6); }, 57, {0x08, 6}},
      {"guide step as it stands", [] { PlayerData::GuideStep = 11; }, [] { PlayerSystem::SendGuideStep(); }, 59,
       {0x08, 11}},
      {"guide step 0 is sent too", nothing, [] { PlayerSystem::SendGuideStep(); }, 59, {0x08, 0}},
      {"monster-tower tutorial done", [] { PlayerData::MonsterTowerGuide = true; },
       [] { PlayerSystem::SendMonsterTowerGuide(); }, 61, {0x08, 1}},
      {"monster-tower flag false is still a field", nothing, [] { PlayerSystem::SendMonsterTowerGuide(); }, 61,
       {0x08, 0}},
      {"PVP tutorial done", [] { PlayerData::PVPGuide = true; }, [] { PlayerSystem::SendPVPGuide(); }, 63, {0x08, 1}},
  };
  std::vector<int32_t> ids;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before arrange, once per row: without it the guide step 11 of one row would still
    // be there for the row that expects step 0.
    playertest::ResetPlayerState();
    c.arrange();
    const replybytes::Request r = Sent(c.send);
    EXPECT_EQ(r.head.proto_id(), c.id);
    EXPECT_EQ(r.body, c.body);
    // Collects the expected ids, repeats included, for the coverage check after the loop.
    ids.push_back(c.id);
  }
  // All 25 senders are in the table.
  std::sort(ids.begin(), ids.end());
  // std::unique drops only neighbouring duplicates, which is why the ids are sorted first. Ids
  // with several rows, such as 1, 37 and 39, then count once. A new sender needs a row above and a
  // higher number below.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.size(), 25u);
}

// Sending reads the step without advancing or clearing it. The helper Sent is not used here
// because it accepts exactly one queued message.
TEST_F(Senders, TwoGuideStepsWithoutAChangeSendTheSameStepTwice) {
  PlayerData::GuideStep = 5;
  PlayerSystem::SendGuideStep();
  PlayerSystem::SendGuideStep();
  ASSERT_EQ(HttpGameNetwork::msgBufList.size(), 2u);
  for (const auto& q : HttpGameNetwork::msgBufList) {
    const auto r = replybytes::ReadRequest(q.frame.bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.body, (Bytes{0x08, 5}));
  }
}

// The reset empties the client's layout at once and sends no element, whatever the server says
// later; the records that were placed are not sent.
TEST_F(Senders, LayoutResetEmptiesTheLocalLayoutAndSendsNoElement) {
  // Fills the layout with five towers, so that an empty body below can only come from the reset
  // and not from a layout that had nothing in it.
  for (int i = 1; i <= 5; ++i)
    PlayerSystem::EmbattleTowerDatas.push_back(Placed(i, i, Define::Direction::Left, 10.f * i, 0));
  const replybytes::Request r = Sent([] { PlayerSystem::SendKeepEmbattle(true); });
  EXPECT_EQ(r.head.proto_id(), 39);
  // The body is the same as that of an empty layout sent with false: the message carries no
  // separate mark for a reset.
  EXPECT_TRUE(r.body.empty());
  EXPECT_TRUE(PlayerSystem::EmbattleTowerDatas.empty());
}

// Positions that no int32 holds go out clamped, never as an undefined conversion; not-a-number
// as 0.
TEST_F(Senders, LayoutPositionsOutsideInt32AreClamped) {
  // The largest int32 is 2147483647, so 3e10 and -3e10 lie well outside on either side, and
  // converting such a float directly is undefined in C++. The second tower covers not-a-number in
  // x and positive infinity in y.
  PlayerSystem::EmbattleTowerDatas = {Placed(1, 1, Define::Direction::Up, 3e10f, -3e10f),
                                      Placed(1, 2, Define::Direction::Up, std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity())};
  const replybytes::Request r = Sent([] { PlayerSystem::SendKeepEmbattle(false); });
  proto::C2SKeepEmbattle m;
  // Decoded here instead of compared as bytes, since only the position values matter. Both ASSERT
  // lines guard the element access below, which needs two parsed towers.
  ASSERT_TRUE(m.Parse(r.body, 0, static_cast<int32_t>(r.body.size())));
  ASSERT_EQ(m.embattle_tower_size(), 2);
  EXPECT_EQ(m.embattle_tower(0)->position_x(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(m.embattle_tower(0)->position_y(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(m.embattle_tower(1)->position_x(), 0);
  EXPECT_EQ(m.embattle_tower(1)->position_y(), std::numeric_limits<int32_t>::max());
}

}  // namespace
