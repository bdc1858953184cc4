// The TCP transport when the network misbehaves: connects that hang or are refused, the
// reconnects and the give-up, frames split and joined across reads, a peer that closes inside a
// frame or sends a broken length word, and a thousand frames in a row.
#include <chrono>

#include "framework/popups/loading_panel.h"
#include "tcp_fixture.h"

namespace tcptest {
namespace {

using Clock = std::chrono::steady_clock;

// The loading bar's object, for the give-up to hide.
engine::Node* MakeLoadingBar() {
  engine::Node* bar = engine::Node::Create("LoadingPanel");
  LoadingPanel::Instance = bar->AddComponent<LoadingPanel>();
  return bar;
}

std::string Body(const Bytes& b) { return std::string(b.begin(), b.end()); }

// With no reconnects allowed, the first time-out is also the give-up, so the log must hold both
// the time-out line and "no connection after 0 reconnects".
TEST_F(TcpTest, ConnectThatNeverCompletesTimesOut) {
  StalledListener stalled;
  ASSERT_GT(stalled.Port(), 0) << "could not fill the accept queue";
  TcpClient::ConnectTimeoutMs = 400;
  TcpClient::MaxReconnects = 0;
  // Taken before the client starts, so the span covers the whole connect. Only the lower bound is
  // checked: a slow machine may take longer, but the time-out must not fire before 400 ms.
  const auto start = Clock::now();
  StartClient(stalled.Port());
  e.StepFrames(1);
  // A pending connect reads None just as a failed one does, so the state alone can't tell the two
  // apart; the log line does.
  EXPECT_EQ(client->State(), ConnectType::None);
  ASSERT_TRUE(RunUntil([&] { return Count("TimeOutCheck,connected time out") == 1; })) << Logs();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_EQ(client->State(), ConnectType::None);
  EXPECT_FALSE(client->IsConnected());
  EXPECT_EQ(Count("connect result success"), 0);
  EXPECT_EQ(Count("no connection after 0 reconnects"), 1) << Logs();
}

TEST_F(TcpTest, DestroyWhileConnectingEndsAtOnce) {
  StalledListener stalled;
  ASSERT_GT(stalled.Port(), 0);
  // Counted after the stalled listener has opened its own sockets and before the client exists, so
  // a difference at the end can only come from the client.
  const int before = OpenFds();
  StartClient(stalled.Port());
  e.StepFrames(3);
  const auto start = Clock::now();
  engine::Destroy(node);
  e.StepFrames(1);
  // TearDown destroys any node still set, so the pointer must be cleared once the node is gone.
  node = nullptr;
  // The connect's wait ends with the component, long before the time-out of 5 s.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(Count("TimeOutCheck"), 0);
  EXPECT_EQ(OpenFds(), before);
}

TEST_F(TcpTest, FiveFailedReconnectsThenItGivesUp) {
  engine::Node* bar = MakeLoadingBar();
  TcpClient::ReconnectDelay = 1.0;
  const int before = OpenFds();
  StartClient(RefusingPort());
  e.StepFrames(1);
  EXPECT_EQ(client->Attempts(), 1);
  // ConnectTime is a count, not a duration: it goes up when a connection fails or is lost and
  // returns to 0 on success.
  ASSERT_TRUE(RunUntil([&] { return client->ConnectTime() == 1; })) << Logs();
  // The next attempt waits a second of game time.
  e.StepFrames(50);
  // 50 frames of 1/60 s are about 0.83 s, still short of the 1 s delay, so the second attempt has
  // not begun.
  EXPECT_EQ(client->Attempts(), 1);
  ASSERT_TRUE(RunUntil([&] { return Count("no connection after 5 reconnects") == 1; })) << Logs();
  // The first connect plus five reconnects make six attempts, each with its own failure line.
  EXPECT_EQ(client->Attempts(), 6);
  EXPECT_EQ(Count("OnConnectResult,connect result failed"), 6);
  EXPECT_FALSE(bar->ActiveSelf());
  // None for good: no further attempt, no thread, no socket left.
  e.StepFrames(600);
  // 600 frames are 10 s of game time, ten times the reconnect delay, so a retry still scheduled
  // would have shown up.
  EXPECT_EQ(client->Attempts(), 6);
  EXPECT_EQ(client->State(), ConnectType::None);
  EXPECT_EQ(OpenFds(), before);
  engine::Destroy(bar);
  // The static pointer outlives the bar and would dangle into later tests.
  LoadingPanel::Instance = nullptr;
}

TEST_F(TcpTest, ASuccessfulReconnectStartsTheCountAgain) {
  TcpClient::MaxReconnects = 1;
  devserver::TcpShaping closing;
  // The value is the number of frames delivered whole before the close, so 0 cuts the very first
  // one.
  closing.closeMidFrame = 0;
  devserver::TcpListener& l = Listen({}, closing);
  StartClient(l.Port());
  // Each connection closes on the first frame; with a success between them every loss may
  // reconnect once more.
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(RunUntil([&] { return l.Accepted() == round && client->IsConnected(); })) << Logs();
    EXPECT_EQ(client->ConnectTime(), 0);
    Push({Reply({Rec(60, "x")})});
    // The count stays at 1 only until the reconnect succeeds. The 0.1 s delay lasts about six
    // frames and RunUntil looks after each one, so the value is not missed.
    ASSERT_TRUE(RunUntil([&] { return client->ConnectTime() == 1; })) << Logs();
  }
}

TEST_F(TcpTest, FramesSplitAndJoinedAcrossReads) {
  struct Case {
    const char* what;
    // In the rows below, the first number is the bytes per write (0 for no split), the second the
    // frames joined together, and -1 means the connection is not closed.
    devserver::TcpShaping shaping;
    size_t longest;  // body bytes at most
  } cases[] = {
      {"whole frames", {}, 3000},
      {"one byte a write", {1, 1, -1, false}, 40},
      {"three bytes a write", {3, 1, -1, false}, 100},
      {"frames joined by five", {0, 5, -1, false}, 3000},
      {"joined by four, split by 97", {97, 4, -1, false}, 3000},
      {"joined by all, split by 2048", {2048, 100, -1, false}, 3000},
  };
  Watch({60, 12});
  devserver::TcpListener& l = Listen();
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    seen.clear();
    l.SetShaping(k.shaping);
    std::vector<std::string> frames, expect;
    // The sizes run from an empty body at i = 0 to 11 * 11 * 23 + 11 = 2794 bytes at i = 11; with
    // a limit of 40 that last one wraps to 34.
    for (int i = 0; i < 12; ++i) {
      // Frames of many sizes, some longer than one read.
      const std::string body(static_cast<size_t>(i * i * 23 + i) % k.longest, static_cast<char>('a' + i));
      // Every third frame carries two records, so 12 frames give 16 handled records, and a frame's
      // records must arrive in their written order.
      frames.push_back(i % 3 == 2 ? Reply({Rec(12, body), Rec(60, "p" + std::to_string(i))}) : Reply({Rec(60, body)}));
      expect.push_back(body);
      if (i % 3 == 2) expect.push_back("p" + std::to_string(i));
    }
    Push(frames);
    ASSERT_TRUE(RunUntil([&] { return seen.size() == expect.size(); })) << Logs();
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(Body(seen[i].body), expect[i]) << i;
    EXPECT_TRUE(client->IsConnected());
    // All cases share one connection: a framing error that dropped it would show as a second
    // accept.
    EXPECT_EQ(l.Accepted(), 1);
  }
}

TEST_F(TcpTest, PeerClosingInsideAFrameDropsOnlyThatFrame) {
  struct Case {
    int whole;
    int split;
  } cases[] = {{2, 0}, {0, 0}, {3, 5}};
  Watch({60});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.whole);
    seen.clear();
    // The close line is counted per case, so lines from the case before must go.
    logs.clear();
    devserver::TcpShaping closing;
    closing.closeMidFrame = k.whole;
    closing.splitBytes = k.split;
    devserver::TcpListener& l = Listen({}, closing);
    StartClient(l.Port());
    ASSERT_TRUE(Connected());
    Push({Reply({Rec(60, "a")}), Reply({Rec(60, "b")}), Reply({Rec(60, "c")}), Reply({Rec(60, "d")})});
    ASSERT_TRUE(RunUntil([&] { return Count("closed the connection inside a frame") == 1; })) << Logs();
    ASSERT_EQ(seen.size(), static_cast<size_t>(k.whole));
    for (int i = 0; i < k.whole; ++i) EXPECT_EQ(Body(seen[i].body), std::string(1, static_cast<char>('a' + i)));
    // It connects again.
    ASSERT_TRUE(RunUntil([&] { return l.Accepted() == 2 && client->IsConnected(); })) << Logs();
    // The client goes before its listener, so the stop is not taken for a lost connection and no
    // reconnect reaches into the next case.
    engine::Destroy(node);
    e.StepFrames(1);
    node = nullptr;
    listener->Stop();
  }
}

TEST_F(TcpTest, PeerClosingBetweenFramesIsALostConnection) {
  devserver::TcpListener& l = Listen();
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  l.Stop();
  ASSERT_TRUE(RunUntil([&] { return Count("TCP game server: the server closed the connection") == 1; })) << Logs();
  // Read in the same frame as the loss, before the first reconnect can fail and raise the count.
  EXPECT_EQ(client->ConnectTime(), 1);
  // The listener is gone: the reconnects fail and it gives up.
  ASSERT_TRUE(RunUntil([&] { return Count("no connection after 5 reconnects") == 1; })) << Logs();
}

TEST_F(TcpTest, BrokenLengthWordsDropTheConnection) {
  struct Case {
    // Built with an explicit length, since the words contain zero bytes that would end a plain C
    // string. The low byte comes first: 02 00 00 00 is 2.
    std::string bytes;
    const char* line;
  } cases[] = {
      {std::string(4, '\0'), "frame length word 0, below 4"},
      {std::string("\x02\0\0\0", 4), "frame length word 2, below 4"},
      {std::string("\xff\xff\xff\x7f", 4), "frame length word 2147483647, above the limit"},
  };
  Watch({60});
  devserver::TcpListener& l = Listen();
  StartClient(l.Port());
  // Each broken word costs one connection, so the expected accepts go 1, 2, 3 and end at 4 after
  // the last case.
  int accepted = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    seen.clear();
    ASSERT_TRUE(RunUntil([&] { return l.Accepted() == accepted && client->IsConnected(); })) << Logs();
    // The frame before the broken word is still handled.
    Push({Reply({Rec(60, "before")}) + k.bytes + Reply({Rec(60, "after")})});
    ASSERT_TRUE(RunUntil([&] { return Count(k.line) == 1; })) << Logs();
    // "after" was pushed behind the broken word and must not be handled: with a wrong length there
    // is no telling where the next frame starts.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Body(seen[0].body), "before");
    ++accepted;
  }
  EXPECT_TRUE(RunUntil([&] { return l.Accepted() == accepted && client->IsConnected(); }));
}

TEST_F(TcpTest, AThousandFramesAllDispatchedInOrder) {
  Watch({60});
  devserver::TcpShaping shaping;
  shaping.joinFrames = 7;
  devserver::TcpListener& l = Listen({}, shaping);
  StartClient(l.Port());
  ASSERT_TRUE(Connected());
  std::vector<std::string> frames;
  // Body and session both carry the index, so a record paired with another one's head would fail
  // too.
  for (int i = 0; i < 1000; ++i) frames.push_back(Reply({Rec(60, std::to_string(i), "s-" + std::to_string(i))}));
  Push(frames);
  ASSERT_TRUE(RunUntil([&] { return seen.size() == 1000; })) << seen.size();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(Body(seen[static_cast<size_t>(i)].body), std::to_string(i));
    ASSERT_EQ(seen[static_cast<size_t>(i)].session, "s-" + std::to_string(i));
    // The handlers append to `seen` without a lock, which holds only while they run on the thread
    // that steps the engine.
    ASSERT_TRUE(seen[static_cast<size_t>(i)].onFrameThread);
  }
  EXPECT_EQ(l.Accepted(), 1);
}

}  // namespace
}  // namespace tcptest
