// The TCP transport's normal life against the local server's listener: connect, requests out
// and replies in, the records to the handlers on the frame thread, the heartbeat, and the
// socket and thread given back when it ends.
#include <mutex>

#include "guide.pb.h"
#include "protocol/messages.h"
#include "tcp_fixture.h"

namespace tcptest {
namespace {

// Request frames the listener got, from its own thread.
struct Inbox {
  // Guards frames, which the listener's thread appends to while the test thread polls Size().
  std::mutex m;
  std::vector<devserver::RequestFrame> frames;
  size_t Size() {
    std::lock_guard<std::mutex> g(m);
    return frames.size();
  }
};

TEST_F(TcpTest, ConnectsAndSaysSo) {
  devserver::TcpListener& l = Listen();
  StartClient(l.Port());
  // Right after StartClient the state is still None; the change to ReceivePack is seen only after
  // the wait below.
  EXPECT_EQ(client->State(), ConnectType::None);
  ASSERT_TRUE(Connected()) << Logs();
  EXPECT_EQ(client->State(), ConnectType::ReceivePack);
  EXPECT_EQ(client->ConnectTime(), 0);
  EXPECT_EQ(Count("connect result success"), 1);
  // The listener does its counting on its own side of the socket, so its numbers are waited for,
  // not read once.
  EXPECT_TRUE(RunUntil([&] { return l.Accepted() == 1 && l.OpenConnections() == 1; }));
  EXPECT_EQ(TcpClient::Instance, client);
}

// Follows three requests through the whole loop. Step n goes out as id 59 and comes back as a
// record of id 60 with step n + 1 in its body and "s-n" as its session id, so each reply can be
// matched to its request.
TEST_F(TcpTest, RequestsGoOutAndTheirRepliesReachTheHandlers) {
  Inbox inbox;
  devserver::TcpListener& l = Listen([&](const std::string& frame) -> std::optional<std::string> {
    devserver::RequestFrame r;
    std::string error;
    // A frame that does not parse is not put in the inbox and gets no reply record, so the counts
    // below would miss it.
    if (!devserver::ParseRequestFrame(frame, &r, &error)) return std::nullopt;
    wire::C2SGuideStep step;
    if (!step.ParseFromString(r.body)) return std::nullopt;
    {
      // The inner block releases the lock before the reply is built.
      std::lock_guard<std::mutex> g(inbox.m);
      inbox.frames.push_back(r);
    }
    wire::S2CGuideStep reply;
    reply.set_success(true);
    reply.set_guide_step(step.guide_step() + 1);
    return Reply({Rec(60, reply.SerializeAsString(), "s-" + std::to_string(step.guide_step()))});
  });
  Watch({60});
  // Both must show up in every request frame; the loop below compares them with what the listener
  // parsed.
  HttpGameNetwork::sessionId = "sess";
  HttpGameNetwork::userId = "user";
  // Sent before the connection exists: they wait for it.
  for (int step = 1; step <= 3; ++step) {
    proto::C2SGuideStep m;
    m.set_guide_step(step);
    TcpClient::Send(ProtoID::C2SGuideStep, m);
  }
  EXPECT_EQ(TcpClient::msgSendBufferList.size(), 3u);
  StartClient(l.Port());
  // Waiting for the replies is enough: a request is stored before its reply is built, so three
  // replies mean three stored frames. After that the listener adds no more, and the list can be
  // read without the lock.
  ASSERT_TRUE(RunUntil([&] { return seen.size() == 3; })) << Logs();
  ASSERT_EQ(inbox.Size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(inbox.frames[i].protoId, 59);
    EXPECT_EQ(inbox.frames[i].sessionId, "sess");
    EXPECT_EQ(inbox.frames[i].userId, "user");
    EXPECT_EQ(seen[i].id, 60);
    // Each record's session id is kept before its handler runs.
    EXPECT_EQ(seen[i].session, "s-" + std::to_string(i + 1));
    EXPECT_TRUE(seen[i].onFrameThread);
    wire::S2CGuideStep reply;
    ASSERT_TRUE(reply.ParseFromArray(seen[i].body.data(), static_cast<int>(seen[i].body.size())));
    // Index 0 belongs to step 1, whose reply carries 2.
    EXPECT_EQ(reply.guide_step(), i + 2);
  }
  EXPECT_EQ(TcpClient::sessionId, "s-3");
  EXPECT_TRUE(TcpClient::msgSendBufferList.empty());
}

// The queue is drained by one request per stepped frame, not all at once: of 5 queued, 4 are left
// after one frame and 2 after two more. The last wait shows that the rest still go out.
TEST_F(TcpTest, OneRequestFramePerFrame) {
  Inbox inbox;
  devserver::TcpListener& l = Listen([&](const std::string& frame) -> std::optional<std::string> {
    std::lock_guard<std::mutex> g(inbox.m);
    inbox.frames.emplace_back();
    // A reply frame with no records: just the length word 4, which counts itself. The explicit
    // size is needed because the text holds zero bytes, and without it the string would end after
    // the first byte.
    return std::string("\x04\0\0\0", 4);
  });
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  for (int i = 0; i < 5; ++i) TcpClient::Send(ProtoID::C2SGuideStep, proto::C2SGuideStep());
  e.StepFrames(1);
  EXPECT_EQ(TcpClient::msgSendBufferList.size(), 4u);
  e.StepFrames(2);
  EXPECT_EQ(TcpClient::msgSendBufferList.size(), 2u);
  EXPECT_TRUE(RunUntil([&] { return inbox.Size() == 5; }));
}

// No client is started here, so the queue shows what Send alone accepts. The account text costs
// one tag byte and two length bytes on top of its letters: 2048 letters make a body of 2051, over
// the limit, while 2045 make exactly 2048, which is still allowed.
TEST_F(TcpTest, OversizedRequestIsRefusedWithALine) {
  proto::C2SLogin big;
  big.set_account(std::string(TcpClient::maxProtoBuffSize, 'a'));
  TcpClient::Send(ProtoID::C2SLogin, big);
  EXPECT_TRUE(TcpClient::msgSendBufferList.empty());
  EXPECT_EQ(Count("request 1 not sent: body of 2051 bytes, at most 2048"), 1) << Logs();
  proto::C2SLogin fits;
  fits.set_account(std::string(TcpClient::maxProtoBuffSize - 3, 'a'));
  TcpClient::Send(ProtoID::C2SLogin, fits);
  EXPECT_EQ(TcpClient::msgSendBufferList.size(), 1u);
}

// Id 60 is registered with both transports and must reach only the TCP handler. Id 12 is known
// only to HttpGameNetwork, so it falls through to there, with its session id and the body length 3
// of "xyz".
TEST_F(TcpTest, HandlersOwnFirstThenTheHttpTransports) {
  devserver::TcpListener& l = Listen();
  std::vector<std::string> calls;
  TcpClient::Register(60, [&](int32_t, const std::string&, const Bytes&, int32_t) { calls.push_back("tcp 60"); });
  // A second registration is ignored.
  TcpClient::Register(60, [&](int32_t, const std::string&, const Bytes&, int32_t) { calls.push_back("second 60"); });
  HttpGameNetwork::Register(60, [&](int32_t, const std::string&, const Bytes&, int32_t) { calls.push_back("http 60"); });
  HttpGameNetwork::Register(12, [&](int32_t, const std::string& s, const Bytes& b, int32_t n) {
    calls.push_back("http 12 " + s + " " + std::to_string(n));
  });
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  // An id without a handler anywhere (9) is skipped.
  Push({Reply({Rec(60, "a"), Rec(9, "b"), Rec(12, "xyz", "s-12")})});
  ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls, (std::vector<std::string>{"tcp 60", "http 12 s-12 3"}));
}

// Three frames, two of them bad in different ways. In the first, "one" is delivered before the cut
// record is rejected. In the second, the handler for 16 throws, so the record behind it is
// dropped. The third arrives whole, which leaves "one" and "after" in seen.
TEST_F(TcpTest, BadRecordsAreRejectedLikeHttpRepliesAndLaterFramesStillCome) {
  devserver::TcpListener& l = Listen();
  Watch({60, 12});
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  std::string cut, error;
  std::vector<devserver::OutRecord> records{Rec(60, "one"), Rec(12, "two-two")};
  // Shortens the body of the second record only. The log line checked below sets 3 against 7, the
  // length of "two-two".
  records.back().cut = devserver::OutRecord::Cut::Body;
  ASSERT_TRUE(devserver::EncodeReply(records, 0, &cut, &error));
  TcpClient::Register(16, [](int32_t, const std::string&, const Bytes&, int32_t) { throw std::runtime_error("boom"); });
  Push({cut, Reply({Rec(16, "x"), Rec(60, "dropped")}), Reply({Rec(12, "after")})});
  ASSERT_TRUE(RunUntil([&] { return seen.size() == 2; })) << Logs();
  EXPECT_EQ(std::string(seen[0].body.begin(), seen[0].body.end()), "one");
  EXPECT_EQ(std::string(seen[1].body.begin(), seen[1].body.end()), "after");
  EXPECT_EQ(Count("error : mSession.mDataSize : 3 != DataBufSize : 7"), 1) << Logs();
  EXPECT_EQ(Count("OnResponse exception: boom"), 1) << Logs();
  // Neither a rejected record nor a throwing handler costs the connection.
  EXPECT_TRUE(client->IsConnected());
}

// Both calls come from inside a running handler. The pushed 60 makes its handler send a request,
// the listener answers that with a 12, and the handler for 12 closes the connection, so handled
// reaches 2 only if the whole chain worked.
TEST_F(TcpTest, HandlerMayCloseOrSendWhileHandling) {
  devserver::TcpListener& l = Listen([](const std::string&) { return std::optional<std::string>(Reply({Rec(12, "again")})); });
  int handled = 0;
  TcpClient::Register(60, [&](int32_t, const std::string&, const Bytes&, int32_t) {
    ++handled;
    TcpClient::Send(ProtoID::C2SGuideStep, proto::C2SGuideStep());
  });
  TcpClient::Register(12, [&](int32_t, const std::string&, const Bytes&, int32_t) {
    ++handled;
    client->SocketQuit();
  });
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  Push({Reply({Rec(60, "go")})});
  ASSERT_TRUE(RunUntil([&] { return handled == 2; })) << Logs();
  // The close has to be complete although it was started in the middle of handling a record.
  EXPECT_EQ(client->State(), ConnectType::None);
  EXPECT_EQ(Count("diconnect"), 1);
  EXPECT_TRUE(RunUntil([&] { return l.OpenConnections() == 0; }));
}

// The timeout is far longer than the period, so an answered heartbeat has no reason to fail. A
// single accepted connection after four beats shows that there was no quiet reconnect in between.
TEST_F(TcpTest, HeartbeatsAreAnsweredAndKeepTheConnection) {
  TcpClient::HeartbeatPeriod = 0.25;
  TcpClient::HeartbeatTimeout = 5;
  devserver::TcpListener& l = Listen();
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  ASSERT_TRUE(RunUntil([&] { return l.Heartbeats() >= 4; })) << Logs();
  EXPECT_EQ(l.Accepted(), 1);
  EXPECT_TRUE(client->IsConnected());
  EXPECT_EQ(Count("heartbeat"), 0) << Logs();
}

TEST_F(TcpTest, UnansweredHeartbeatDropsTheConnectionAndConnectsAgain) {
  TcpClient::HeartbeatPeriod = 0.25;
  TcpClient::HeartbeatTimeout = 0.3;
  devserver::TcpShaping silent;
  silent.noHeartbeat = true;
  devserver::TcpListener& l = Listen({}, silent);
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  ASSERT_TRUE(RunUntil([&] { return l.Accepted() == 2 && client->IsConnected(); })) << Logs();
  // At least one, not exactly one: the listener is still silent for the second connection, which
  // may time out as well.
  EXPECT_GE(Count("TCP game server: heartbeat not answered within"), 1) << Logs();
  // Answered again: the new connection stays.
  l.SetShaping({});
  // Connections and beats so far are already counted, so the check below works on the difference.
  // Three more beats at a period of 0.25 outlast the 0.3 timeout, so another drop would show as a
  // new accept.
  const int accepted = l.Accepted();
  const int beats = l.Heartbeats();
  ASSERT_TRUE(RunUntil([&] { return l.Heartbeats() >= beats + 3; }));
  EXPECT_EQ(l.Accepted(), accepted);
}

TEST_F(TcpTest, DestroyReleasesSocketAndThreadAndSaysSo) {
  // Taken before the listener exists, so its descriptors have to be gone as well before the final
  // comparison. That is why it is stopped and reset inside the block.
  const int before = OpenFds();
  {
    devserver::TcpListener& l = Listen();
    StartClient(l.Port());
    ASSERT_TRUE(Connected());
    engine::Destroy(node);
    e.StepFrames(1);
    node = nullptr;
    EXPECT_EQ(TcpClient::Instance, nullptr);
    EXPECT_EQ(Count("diconnect"), 1);
    EXPECT_TRUE(RunUntil([&] { return l.OpenConnections() == 0; }));
    listener->Stop();
    listener.reset();
  }
  EXPECT_EQ(OpenFds(), before);
}

TEST_F(TcpTest, QuitClosesTheConnection) {
  devserver::TcpListener& l = Listen();
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  e.Quitting.Raise();
  // Checked without stepping a frame: the close has to happen within Raise() itself, not on a
  // later update.
  EXPECT_EQ(client->State(), ConnectType::None);
  EXPECT_EQ(Count("diconnect"), 1);
  EXPECT_TRUE(RunUntil([&] { return l.OpenConnections() == 0; }));
  // Nothing tries again after a quit.
  RunUntil([] { return false; }, 0.5);
  EXPECT_EQ(l.Accepted(), 1);
}

}  // namespace
}  // namespace tcptest
