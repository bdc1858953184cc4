// The server clock: set by every reply record's server time, ticking 100 ms every 0.1 s of game
// time, restarted by each record; counted here in explicit ticks and in engine frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "framework/core/singleton.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "proto/protocol_account.msg.h"
#include "protocol/http/http_game_network.h"
#include "protocol/proto_id.h"
#include "support/reply_bytes.h"

namespace {

constexpr int64_t kDayMs = 86'400'000;

class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpGameNetwork::ResetForTests();
    e.SetFixedStep(0.1);
    clock = Singleton<ServerTime>::Instance();
    ASSERT_NE(clock, nullptr);
  }
  void TearDown() override { HttpGameNetwork::ResetForTests(); }

  std::string Now() const { return clock->DateTime.ToString(); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) clock->RefreshTime();
  }

  engine::Engine e;
  ServerTime* clock = nullptr;
};

TEST_F(Clock, LivesOnThePersistentGlobalObjectAndStartsAt1970) {
  engine::Node* holder = clock->GetNode();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Name(), "GlobelScriptObject");
  EXPECT_EQ(Singleton<ServerTime>::Instance(), clock);
  EXPECT_EQ(Now(), "1970-01-01 00:00:00.000");
  EXPECT_EQ(PlayerSystem::EventRefreshServerTime.Count(), 1u);
}

TEST_F(Clock, ExplicitTicksAddExactlyATenthOfASecond) {
  PlayerSystem::OnRefreshServerTime(kDayMs);
  EXPECT_EQ(Now(), "1970-01-02 00:00:00.000");
  Ticks(10);
  EXPECT_EQ(Now(), "1970-01-02 00:00:01.000");
  Ticks(36'000 - 10);
  EXPECT_EQ(Now(), "1970-01-02 01:00:00.000");
}

TEST_F(Clock, TicksRunOnGameTimeAndRestartWithEachServerTime) {
  e.StepFrames(1);  // started: the first tick has no delay
  const int64_t base = clock->DateTime.UnixMilliseconds();
  e.StepFrames(10);
  EXPECT_EQ(clock->DateTime.UnixMilliseconds() - base, 1000);

  // A server time arriving between frames: n frames of 0.1 s later the clock has the tick
  // without delay plus one per 0.1 s.
  PlayerSystem::OnRefreshServerTime(kDayMs);
  EXPECT_EQ(Now(), "1970-01-02 00:00:00.000");
  e.StepFrames(10);
  EXPECT_EQ(Now(), "1970-01-02 00:00:01.100");
  e.StepFrames(9);
  EXPECT_EQ(Now(), "1970-01-02 00:00:02.000");
  // A clock that ran ahead of the next server time is put back to it.
  PlayerSystem::OnRefreshServerTime(kDayMs + 500);
  EXPECT_EQ(Now(), "1970-01-02 00:00:00.500");
  e.StepFrames(4);
  EXPECT_EQ(Now(), "1970-01-02 00:00:01.000");
}

// Records through the real transport: each record's envelope sets the clock before its handler.
TEST_F(Clock, ARecordWithoutServerTimeSetsTheClockBackTo1970) {
  std::vector<std::string> atHandler;
  HttpGameNetwork::Register(ProtoID::S2CSystem, [&](int32_t, const std::string&, const std::vector<uint8_t>&, int32_t) {
    atHandler.push_back(Now());
  });
  proto::S2CSystem notice;
  notice.set_msg_type(proto::S2CSystem::NotInGame);
  PlayerSystem::OnRefreshServerTime(kDayMs);
  e.StepFrames(3);
  const auto reply = replybytes::Reply({replybytes::Record({ProtoID::S2CSystem}, notice)});
  HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
  EXPECT_EQ(atHandler, std::vector<std::string>{"1970-01-01 00:00:00.000"});
  EXPECT_EQ(Now(), "1970-01-01 00:00:00.000");
}

TEST_F(Clock, TwoRecordsInOneReplySetItTwiceAndTheSecondWins) {
  std::vector<std::string> atHandler;
  HttpGameNetwork::Register(ProtoID::S2CSystem, [&](int32_t, const std::string&, const std::vector<uint8_t>&, int32_t) {
    atHandler.push_back(Now());
  });
  proto::S2CSystem notice;
  notice.set_msg_type(proto::S2CSystem::NotInGame);
  e.StepFrames(2);
  const auto reply = replybytes::Reply({
      replybytes::Record({.id = ProtoID::S2CSystem, .serverTime = kDayMs}, notice),
      replybytes::Record({.id = ProtoID::S2CSystem, .serverTime = 2 * kDayMs}, notice),
  });
  HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
  EXPECT_EQ(atHandler, (std::vector<std::string>{"1970-01-02 00:00:00.000", "1970-01-03 00:00:00.000"}));
  e.StepFrames(9);  // the tick without delay, then nine of 0.1 s, from the second value
  EXPECT_EQ(Now(), "1970-01-03 00:00:01.000");
}

TEST_F(Clock, ADestroyedClockNoLongerFollowsTheServerTime) {
  engine::Destroy(clock->GetNode());
  e.StepFrames(1);
  EXPECT_EQ(PlayerSystem::EventRefreshServerTime.Count(), 0u);
  PlayerSystem::OnRefreshServerTime(kDayMs);  // nobody listening
  ServerTime* again = Singleton<ServerTime>::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->DateTime.ToString(), "1970-01-01 00:00:00.000");
}

}  // namespace
