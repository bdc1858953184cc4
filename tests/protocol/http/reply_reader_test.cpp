// Taking reply bodies apart: a table of byte strings through HttpGameNetwork::OnResponse with
// recording handlers, the server time and the always-on log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../codec_helpers.h"
#include "engine/log/log.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "support/reply_bytes.h"

namespace {

using replybytes::Head;
using replybytes::RawRecord;
using replybytes::Record;
using replybytes::Reply;
using Bytes = std::vector<uint8_t>;

// Log lines, server times and handler calls all land in the one vector seen, in the order they
// happen. A single comparison therefore checks both what a reply caused and in which order.
class ReplyReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers, session id and user id are static and outlive a test. Register also refuses an id
    // that is already taken, so the registrations below need a clean start.
    HttpGameNetwork::ResetForTests();
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level level, std::string_view line) {
      // Lines of level Console are left out, so an expected list holds only the lines logged at
      // other levels.
      if (level != engine::log::Level::Console) seen.push_back("log:" + std::string(line));
    });
    PlayerSystem::EventRefreshServerTime.Subscribe(this, [this](int64_t t) { seen.push_back("time:" + std::to_string(t)); });
    // Id 9 stays without a handler for the table's skipped record, and id 6 stays free for
    // RegisterKeepsTheFirstHandler.
    for (int id : {2, 4, 12, 14, 20, 60}) {
      HttpGameNetwork::Register(id, [this](int32_t pid, const std::string& session, const Bytes& data, int32_t size) {
        // The size argument must agree with the body handed over for each record, also when the
        // body is empty.
        EXPECT_EQ(size, static_cast<int32_t>(data.size()));
        seen.push_back("on:" + std::to_string(pid) + ":" + session + ":" + testhelp::ToHex(data));
      });
    }
    HttpGameNetwork::Register(30, [](int32_t, const std::string&, const Bytes&, int32_t) {
      throw std::runtime_error("handler broke");
    });
  }
  // The subscription and the sink both captured this, so they have to go before the fixture does;
  // a later event would otherwise reach a dead object.
  void TearDown() override {
    PlayerSystem::EventRefreshServerTime.UnsubscribeOwner(this);
    engine::log::SetSink(nullptr);
    HttpGameNetwork::ResetForTests();
  }
  // Clearing first limits the result to this one reply. The total size is a separate argument so
  // that a test can let it disagree with the array.
  std::vector<std::string> Take(const Bytes& reply, int32_t totalsize) {
    seen.clear();
    HttpGameNetwork::OnResponse(reply, totalsize);
    return seen;
  }
  std::vector<std::string> seen;
};

using Lines = std::vector<std::string>;

TEST_F(ReplyReader, Table) {
  const Bytes body{0x08, 0x01};
  const Bytes login = Record({2, "sess", "user", 1000}, body);
  const Bytes info = Record({12, std::nullopt, std::nullopt, 2000}, Bytes{0x10, 0x05});
  struct Case {
    const char* name;
    Bytes reply;
    int32_t totalsize;  // -1: the reply's size
    Lines expected;
  };
  // The reply is 4 (length word) + 1 (envelope size) + 4 (08 0E 20 05) + 2 (body length) = 11
  // bytes. One zero pads it to 12, while the length word is set to 10.
  Bytes twelve = Reply({Record({14, {}, {}, 5})});
  twelve.resize(12, 0);
  twelve[0] = 10;
  Bytes shortEnvelope = Reply({Record({60, {}, {}, 7}, body)});
  shortEnvelope.resize(4 + 1 + 2);  // H says 4 (08 3C 20 07), two arrived
  // The length word is corrected to 7 so that the total size check passes and the cut is met at
  // the envelope. Writing the low byte is enough because these replies stay below 256 bytes.
  shortEnvelope[0] = static_cast<uint8_t>(shortEnvelope.size());
  Bytes noBodyLength = Reply({login, Record({14, {}, {}, 9})});
  // The second record has no body, so its last two bytes are its body length. Without them the
  // envelope is still whole and its time 9 is handed on before the read fails.
  noBodyLength.resize(noBodyLength.size() - 2);
  noBodyLength[0] = static_cast<uint8_t>(noBodyLength.size());
  Bytes shortBody = Reply({login, Record({60, {}, {}, 8}, Bytes{1, 2, 3})});
  // The body length still says 3 while two bytes remain; the length word follows the cut, so only
  // the body check can object.
  shortBody.pop_back();
  shortBody[0] = static_cast<uint8_t>(shortBody.size());
  // A wrong total size stops everything before the first record, while damage further in leaves
  // the records before it in effect. A record's time is announced before its body is looked at,
  // which is why a cut body or a missing handler still yields a time line.
  const Case cases[] = {
      {"three bytes", {4, 0, 0}, -1, {"log:size < NetMsg.MsgReceiveHeadSize:3"}},
      {"only the length word", {4, 0, 0, 0}, -1, {}},
      {"length word 10, 12 bytes arrived", twelve, -1, {"log:size != correctsize,12,10"}},
      {"login then player information: ids first, both handlers in order", Reply({login, info}), -1,
       {"time:1000", "on:2:sess:08 01", "time:2000", "on:12:sess:10 05"}},
      {"an empty envelope: time 0, no handler", Reply({RawRecord({}, body), info}), -1,
       {"time:0", "time:2000", "on:12::10 05"}},
      {"an id without handler is skipped", Reply({Record({9, {}, {}, 3}, body), Record({14, {}, {}, 4})}), -1,
       {"time:3", "time:4", "on:14::"}},
      {"a record without server time hands on 0", Reply({Record({14, {}, {}, {}})}), -1, {"time:0", "on:14::"}},
      {"envelope cut short", shortEnvelope, -1, {"log:error : mSession.mProHeadSize : 2 != ProHeadSize : 4"}},
      {"body length beyond the end keeps the record before", noBodyLength, -1,
       {"time:1000", "on:2:sess:08 01", "time:9",
        "log:OnResponse exception: body length at " + std::to_string(noBodyLength.size() - 0) +
            " beyond the reply's " + std::to_string(noBodyLength.size()) + " bytes"}},
      {"body cut short: its time is handed on, no handler", shortBody, -1,
       {"time:1000", "on:2:sess:08 01", "time:8", "log:error : mSession.mDataSize : 2 != DataBufSize : 3"}},
      {"a throwing handler drops the records behind it", Reply({Record({30, {}, {}, 1}), info}), -1,
       {"time:1", "log:OnResponse exception: handler broke"}},
      {"totalsize beyond the bytes that arrived", Reply({info}), 200, {"log:size != correctsize,200," +
                                                                          std::to_string(Reply({info}).size())}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The login case stores "sess" in the static id. Without this reset, later cases would see
    // "sess" where they expect an empty session, as in "on:12::10 05".
    HttpGameNetwork::sessionId = std::string();
    EXPECT_EQ(Take(c.reply, c.totalsize < 0 ? static_cast<int32_t>(c.reply.size()) : c.totalsize), c.expected);
  }
}

TEST_F(ReplyReader, LengthWordLargerThanTheBytesHandedIn) {
  // A caller that claims more bytes than the array holds: only the array is read.
  Bytes reply = Reply({Record({14, {}, {}, 4}, Bytes{1, 2})});
  // The reply has 4 + 1 + 4 + 2 + 2 = 13 bytes, so 23 are claimed. Length word and total size
  // agree on 23, which gets past the size comparison; reading then has to end at the 13 real bytes
  // without logging an error.
  const int32_t claimed = static_cast<int32_t>(reply.size()) + 10;
  reply[0] = static_cast<uint8_t>(claimed);
  const Lines got = Take(reply, claimed);
  EXPECT_EQ(got, (Lines{"time:4", "on:14::01 02"}));
}

// The ids live on between replies, so the three replies build on each other and their order
// matters.
TEST_F(ReplyReader, EveryLoginRecordReplacesTheIdsEvenAFailedOne) {
  const Bytes first = Reply({Record({2, "first", "u1", 1})});
  Take(first, static_cast<int32_t>(first.size()));
  EXPECT_EQ(HttpGameNetwork::sessionId, "first");
  EXPECT_EQ(HttpGameNetwork::userId, "u1");
  // Other ids leave them alone.
  const Bytes other = Reply({Record({12, "other", "x", 1})});
  Take(other, static_cast<int32_t>(other.size()));
  EXPECT_EQ(HttpGameNetwork::sessionId, "first");
  // A login reply without the fields: the empty text, still written.
  const Bytes bare = Reply({Record({2, {}, {}, 1}, Bytes{0x08, 0x02})});
  Take(bare, static_cast<int32_t>(bare.size()));
  // An empty text is not the same as no value: the request frame writes 12 00 for the first and
  // leaves the field out for the second.
  EXPECT_EQ(HttpGameNetwork::sessionId, std::optional<std::string>(""));
  EXPECT_EQ(HttpGameNetwork::userId, std::optional<std::string>(""));
}

TEST_F(ReplyReader, DamagedSessionIdInALoginReplyStoresNoText) {
  // 08 02, then field 2 claiming 9 bytes of which 1 is there: the parse stops at it.
  const Bytes envelope{0x08, 0x02, 0x12, 0x09, 0x41};
  const Bytes reply = Reply({RawRecord(envelope, {})});
  const Lines got = Take(reply, static_cast<int32_t>(reply.size()));
  // Id 2 was read before the damage, so the login handler still runs. It gets an empty session,
  // and the time falls back to 0.
  EXPECT_EQ(got, (Lines{"time:0", "on:2::"}));
  EXPECT_FALSE(HttpGameNetwork::sessionId.has_value());
  EXPECT_FALSE(HttpGameNetwork::userId.has_value());
}

TEST_F(ReplyReader, RegisterKeepsTheFirstHandler) {
  seen.clear();
  // The refused handler records nothing, so the "on:2" line at the end can only come from the one
  // registered in SetUp.
  EXPECT_FALSE(HttpGameNetwork::Register(2, [](int32_t, const std::string&, const Bytes&, int32_t) {}));
  EXPECT_EQ(seen, (Lines{"log:msgid:2 is registered"}));
  EXPECT_TRUE(HttpGameNetwork::Register(6, [](int32_t, const std::string&, const Bytes&, int32_t) {}));
  const Bytes reply = Reply({Record({2, "s", "u", 1})});
  EXPECT_EQ(Take(reply, static_cast<int32_t>(reply.size())), (Lines{"time:1", "on:2:s:"}));
}

}  // namespace
