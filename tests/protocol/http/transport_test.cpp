// The transport in the engine's frame loop against a small responder on loopback: one post at a
// time, the queue of three, the blocker, failed posts of every kind, requests refused before they
// go out, requests made before the transport exists, and what reaches the log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../codec_helpers.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "framework/core/global.h"
#include "framework/core/runtime_setting.h"
#include "framework/popups/tip_panel.h"
#include "framework/popups/waiting_panel.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"
#include "support/client_world.h"
#include "support/loopback_server.h"
#include "support/reply_bytes.h"
#include "support/table_test_util.h"

namespace {

using replybytes::Record;
using replybytes::Reply;
using Bytes = std::vector<uint8_t>;

// One request as the responder saw it. The two flags separate an id sent as empty text from one
// not sent at all, since both read as "".
struct Received {
  int32_t id = 0;
  std::string session, user;
  bool hasSession = false, hasUser = false;
  Bytes body;
  int handledBefore = 0;  // replies the client had handled when this request arrived
};

// The responder and the test share received and respond, so both are touched under mu; handled is
// atomic because the responder reads it while the client's handlers count it up. The vectors
// handledIds and sessionsSeen have no lock and belong to the client's side alone, so the responder
// must not use them.
class Transport : public servertest::ClientWorld {
 protected:
  void SetUp() override {
    ClientWorld::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on with a half-made world.
    if (HasFatalFailure()) return;
    server.Post("/client", [this](const testsupport::Request& req, testsupport::Reply& res) {
      const Bytes frame(req.body.begin(), req.body.end());
      const auto r = replybytes::ReadRequest(frame);
      std::function<void(const Received&, testsupport::Reply&)> answer;
      {
        std::lock_guard<std::mutex> lock(mu);
        Received got;
        got.id = r.head.proto_id();
        got.session = r.head.session_id();
        got.user = r.head.user_id();
        got.hasSession = r.head.has_session_id();
        got.hasUser = r.head.has_user_id();
        got.body = r.body;
        // Taken on arrival, before any answer. A value of i for request i proves that the client
        // had finished all earlier replies before it sent this one.
        got.handledBefore = handled.load();
        received.push_back(got);
        // The answer function is copied out and called after the lock is released. Some answers
        // sleep, and under the lock they would hold up Requests() and Respond() in the test.
        answer = respond;
      }
      // An unreadable frame is answered with 400 but has already been recorded, so it still counts
      // in Requests().
      if (!r.ok) {
        res.status = 400;
        return;
      }
      Received last;
      {
        std::lock_guard<std::mutex> lock(mu);
        last = received.back();
      }
      answer(last, res);
    });
    // By default a request is answered with its own id plus one and no body: 59 gets 60, 1 gets 2.
    // The handlers below are registered for such reply ids.
    respond = [](const Received& r, testsupport::Reply& res) { Answer(res, Reply({Record({r.id + 1, {}, {}, 1000})})); };
    server.Start();
    // The address needs the port of the running server, so this comes after Start.
    RuntimeSetting::HttpGameServer = "http://127.0.0.1:" + std::to_string(server.port());
    // Registered before any test makes the transport. The first handler of an id wins, so these
    // recording ones stay in place.
    for (int id : {2, 12, 20, 50, 60}) {
      HttpGameNetwork::Register(id, [this](int32_t pid, const std::string& session, const Bytes&, int32_t) {
        handledIds.push_back(pid);
        sessionsSeen.push_back(session);
        ++handled;
      });
    }
  }

  // The server stops first because its callback uses this fixture's members. The time-out is a
  // global setting and is put back here too, since a failed assertion in the time-out case would
  // leave the test before its own restore.
  void TearDown() override {
    server.Stop();
    engine::net::Settings().timeout_seconds = 15.0;
    ClientWorld::TearDown();
  }

  static void Answer(testsupport::Reply& res, const Bytes& body) {
    res.Set(std::string(body.begin(), body.end()), "application/octet-stream");
  }
  // Takes effect for requests that arrive from now on; one already being answered keeps the
  // function it copied.
  void Respond(std::function<void(const Received&, testsupport::Reply&)> f) {
    std::lock_guard<std::mutex> lock(mu);
    respond = std::move(f);
  }
  // Returns a copy made under the lock, so a test can walk it while the responder goes on adding.
  std::vector<Received> Requests() {
    std::lock_guard<std::mutex> lock(mu);
    return received;
  }

  // The transport made and started, as the content update's last step leaves it.
  void MakeTransport() {
    ASSERT_NE(HttpGameNetwork::Create(), nullptr);
    Frames(1);
  }
  // A panel that was never created counts as not shown, the same as one that exists but is
  // inactive.
  bool BlockerShown() {
    engine::Node* n = manager->Top ? manager->Top->FindChild("WaitingPanel") : nullptr;
    return n && n->ActiveSelf();
  }
  bool TipShown() {
    engine::Node* n = manager->Top ? manager->Top->FindChild("TipPanel") : nullptr;
    return n && n->ActiveSelf();
  }
  static proto::C2SGuideStep Step(int step) {
    proto::C2SGuideStep m;
    m.set_guide_step(step);
    return m;
  }

  testsupport::HttpServer server;
  std::mutex mu;
  std::vector<Received> received;
  std::function<void(const Received&, testsupport::Reply&)> respond;
  std::atomic<int> handled{0};
  std::vector<int32_t> handledIds;
  std::vector<std::string> sessionsSeen;
};

TEST_F(Transport, OnePostAtATimeThreeQueuedAndAFourthDropped) {
  MakeTransport();
  // The request being posted keeps its place in the queue until its reply is in, so 1 to 3 fill it
  // and 4 is dropped.
  for (int i = 1; i <= 4; ++i) HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(i));
  EXPECT_TRUE(Logged("消息队列缓冲已满"));
  EXPECT_EQ(HttpGameNetwork::msgBufList.size(), 3u);
  // Waiting for the count alone could end before the queue has settled, so the wait also asks for
  // Idle().
  ASSERT_TRUE(RunUntil([&] { return handled == 3 && Idle(); }));
  // Two further frames give a wrongly kept fourth request the chance to show up before the
  // requests are counted.
  Frames(2);
  const auto got = Requests();
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each request reached the server only after the reply before it was taken apart.
    EXPECT_EQ(got[i].handledBefore, i);
    // Decoding the step shows that the queue goes out in the order it was filled: request i
    // carries step i + 1.
    proto::C2SGuideStep step;
    ASSERT_TRUE(testhelp::Decode(step, got[i].body));
    EXPECT_EQ(step.guide_step(), i + 1);
  }
  EXPECT_FALSE(BlockerShown());
  // The queue takes requests again.
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(9));
  ASSERT_TRUE(RunUntil([&] { return handled == 4 && Idle(); }));
}

TEST_F(Transport, TheBlockerShowsWhileARequestIsOutAndClosesWhenTheQueueEmpties) {
  MakeTransport();
  Respond([](const Received&, testsupport::Reply& res) {
    // The delay keeps the post open long enough for the two frames below to find the blocker on
    // screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Nothing the client handles: only the empty queue closes the blocker.
    Answer(res, Reply({Record({9, {}, {}, 1})}));
  });
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(1));
  Frames(2);
  EXPECT_TRUE(BlockerShown());
  // No handler runs for id 9, so the wait goes by the request that arrived and not by handled.
  ASSERT_TRUE(RunUntil([&] { return Requests().size() == 1 && Idle(); }));
  Frames(1);
  EXPECT_FALSE(BlockerShown());
  EXPECT_EQ(handled, 0);
}

TEST_F(Transport, FailedPostsLoseTheQueueCloseTheBlockerTellThePlayerAndLeaveTheTransportUsable) {
  testsupport::ResettingServer resetting;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;  // part of the logged error text
  };
  const Case cases[] = {
      {"HTTP 503", [&] { Respond([](const Received&, testsupport::Reply& res) { res.status = 503; }); }, "HTTP status 503"},
      {"HTTP 404", [&] { Respond([](const Received&, testsupport::Reply& res) { res.status = 404; }); }, "HTTP status 404"},
      {"connection reset mid-reply", [&] { RuntimeSetting::HttpGameServer = resetting.Url(""); }, ""},
      {"time-out",
       [&] {
         // The client gives up after 0.3 s, well before the responder's answer at 1.2 s.
         engine::net::Settings().timeout_seconds = 0.3;
         Respond([](const Received& r, testsupport::Reply& res) {
           std::this_thread::sleep_for(std::chrono::milliseconds(1200));
           Answer(res, Reply({Record({r.id + 1, {}, {}, 1})}));
         });
       },
       "timed out"},
      {"nobody listening", [&] { RuntimeSetting::HttpGameServer = "http://127.0.0.1:1"; }, ""},
  };
  MakeTransport();
  // Two of the cases point the address elsewhere, so the good one is kept for the recovery step.
  const std::string working = RuntimeSetting::HttpGameServer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Without this the messages of the case before would satisfy the log checks of this one.
    logs.clear();
    // handled runs on through all cases, so each one compares with its own starting value.
    const int before = handled;
    HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(1));
    // Waits behind the first request when that one fails. It must be thrown away with the queue
    // and not sent afterwards, which the count of step 2 at the end confirms.
    HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(2));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    Frames(2);
    EXPECT_EQ(handled, before);
    EXPECT_TRUE(Logged("网络已断！！！！"));
    EXPECT_TRUE(Logged(c.error));
    EXPECT_FALSE(BlockerShown());
    EXPECT_TRUE(TipShown());
    // Back to a working server: the next request goes out and is answered.
    engine::net::Settings().timeout_seconds = 15.0;
    RuntimeSetting::HttpGameServer = working;
    // Replaces the failing answer of this case. Settings, address and answer all have to be back
    // before the next request is sent.
    Respond([](const Received& r, testsupport::Reply& res) { Answer(res, Reply({Record({r.id + 1, {}, {}, 1})})); });
    HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(3));
    ASSERT_TRUE(RunUntil([&] { return handled == before + 1 && Idle(); }));
  }
  // The second request of each failure never went out: one failed, one good per case, apart
  // from the cases whose failure came before any server.
  int stepTwo = 0;
  for (const auto& r : Requests()) {
    proto::C2SGuideStep step;
    ASSERT_TRUE(testhelp::Decode(step, r.body));
    // Adds 1 for each request that carries step 2, over all cases together.
    stepTwo += step.guide_step() == 2;
  }
  EXPECT_EQ(stepTwo, 0);
}

TEST_F(Transport, ARequestMadeBeforeTheTransportExistsGoesOutOnceItDoes) {
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(5));
  // Frames pass with no transport to send anything: the request must neither go out nor be lost,
  // so the queue still holds it.
  Frames(3);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(HttpGameNetwork::msgBufList.size(), 1u);
  // Nothing is sent again after this point; making the transport is enough to get the waiting
  // request out.
  MakeTransport();
  ASSERT_TRUE(RunUntil([&] { return handled == 1 && Idle(); }));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].id, ProtoID::C2SGuideStep);
}

TEST_F(Transport, ARequestThatCannotBeFramedIsRefusedAndNothingGoesOut) {
  MakeTransport();
  proto::C2SLogin login;
  // The body is 1 + 3 + 40000 bytes for the account and 2 + 9 for the password, 40015 in all,
  // which is the number the log line names.
  login.set_account(std::string(40000, 'a'));
  login.set_password("pw-secret");
  HttpGameNetwork::SendMessage(ProtoID::C2SLogin, login);
  EXPECT_TRUE(Logged("request 1 not sent: body of 40015 bytes, at most 32767"));
  // The refusal happens inside SendMessage, before the request is queued. The queue is therefore
  // empty at once, without a frame having passed.
  EXPECT_TRUE(HttpGameNetwork::msgBufList.empty());
  Frames(2);
  EXPECT_FALSE(BlockerShown());
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(1));
  ASSERT_TRUE(RunUntil([&] { return handled == 1 && Idle(); }));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].id, ProtoID::C2SGuideStep);
}

TEST_F(Transport, AThrowingHandlerLeavesTheBlockerClosedAndTheQueueUsable) {
  // Before the transport starts, so that it stays in place of the game's own handler of 64.
  HttpGameNetwork::Register(64, [](int32_t, const std::string&, const Bytes&, int32_t) {
    throw std::runtime_error("broken handler");
  });
  MakeTransport();
  HttpGameNetwork::SendMessage(ProtoID::C2SPVPGuide, proto::C2SPVPGuide());
  // The throwing handler does not count in handled, so the wait goes by the request that arrived.
  ASSERT_TRUE(RunUntil([&] { return Requests().size() == 1 && Idle(); }));
  Frames(2);
  EXPECT_TRUE(Logged("OnResponse exception: broken handler"));
  EXPECT_FALSE(BlockerShown());
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(1));
  ASSERT_TRUE(RunUntil([&] { return handled == 1 && Idle(); }));
}

TEST_F(Transport, LoginIdsAreKeptRepeatedAndNeverLogged) {
  MakeTransport();
  Respond([](const Received& r, testsupport::Reply& res) {
    if (r.id == ProtoID::C2SLogin) {
      // One reply with two records, and only the first carries the ids. The second is handled with
      // the session the first has just stored.
      Answer(res, Reply({Record({2, "S-12345", "U-987", 1}, Bytes{0x08, 0x01}), Record({12, {}, {}, 2})}));
    } else {
      Answer(res, Reply({Record({r.id + 1, {}, {}, 3})}));
    }
  });
  proto::C2SLogin login;
  login.set_account("player");
  login.set_password("pw-secret");
  HttpGameNetwork::SendMessage(ProtoID::C2SLogin, login);
  // Two handler calls from a single request, one per record of the login reply.
  ASSERT_TRUE(RunUntil([&] { return handled == 2 && Idle(); }));
  // The player information's handler already sees the login's session.
  EXPECT_EQ(handledIds, (std::vector<int32_t>{2, 12}));
  EXPECT_EQ(sessionsSeen, (std::vector<std::string>{"S-12345", "S-12345"}));

  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(4));
  HttpGameNetwork::SendMessage(ProtoID::C2SMonsterSpeedup, proto::C2SMonsterSpeedup());
  ASSERT_TRUE(RunUntil([&] { return handled == 4 && Idle(); }));
  const auto got = Requests();
  ASSERT_EQ(got.size(), 3u);
  // Before a login the session field is sent with an empty text; it is not left out.
  EXPECT_TRUE(got[0].hasSession);
  EXPECT_EQ(got[0].session, "");
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(got[i].session, "S-12345");
    EXPECT_EQ(got[i].user, "U-987");
  }
  // The dumps of the later requests are there, with the ids hidden; nothing of the login is.
  bool dumped = false;
  const std::string sessionBytes = "83 45 49 50 51 52 53";  // "S-12345" as a dump would write it
  for (const auto& l : logs) {
    EXPECT_EQ(l.find("pw-secret"), std::string::npos) << l;
    EXPECT_EQ(l.find("S-12345"), std::string::npos) << l;
    EXPECT_EQ(l.find("U-987"), std::string::npos) << l;
    EXPECT_EQ(l.find(sessionBytes), std::string::npos) << l;
    // Length 25 is 4 + 1 + 18 + 2. The envelope of 18 is 2 for the id, 2 + 7 for the session and 2
    // + 5 for the user, and each hidden byte shows as one star.
    if (l == "25 0 0 0 18 8 59 18 7 * * * * * * * 26 5 * * * * * 8 4 ") dumped = true;
    // The login frame: 08 01 envelope start right after the two length fields.
    EXPECT_EQ(l.find(" 8 1 18 "), std::string::npos) << l;
  }
  // Makes sure dumps were written at all; with an empty log the searches above would pass without
  // having checked anything.
  EXPECT_TRUE(dumped);
}

TEST_F(Transport, ClearingTheQueueDuringAPostKeepsOnePostAtATime) {
  MakeTransport();
  Respond([](const Received& r, testsupport::Reply& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Answer(res, Reply({Record({r.id + 1, {}, {}, 1})}));
  });
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(1));
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(2));
  // Holds straight after SendMessage, with no frame in between: the first request is posted at
  // once.
  ASSERT_TRUE(HttpGameNetwork::IsPosting());
  // Drops both entries, including the one whose post is still out. That post is not called off,
  // and its reply is still handled.
  HttpGameNetwork::ClearSendMsgBuffer();
  // Queued while the first post is still out: it waits for that reply, and the reply does not
  // take it off the queue.
  HttpGameNetwork::SendMessage(ProtoID::C2SGuideStep, Step(3));
  // Two replies are expected, for steps 1 and 3; step 2 went with the cleared queue.
  ASSERT_TRUE(RunUntil([&] { return handled == 2 && Idle(); }));
  const auto got = Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].handledBefore, 1);
  proto::C2SGuideStep second;
  ASSERT_TRUE(testhelp::Decode(second, got[1].body));
  EXPECT_EQ(second.guide_step(), 3);
}

}  // namespace
