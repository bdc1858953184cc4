// The game server over TCP: requests answered on the stream by the same rules, heartbeats,
// refused frames closing the connection, and each shaping switch seen from a plain socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "account.pb.h"
#include "game/tcp_listener.h"
#include "game_fixture.h"

namespace gametest {
namespace {

using Ms = std::chrono::milliseconds;

// A plain loopback socket that speaks frames.
class Stream {
 public:
  // A failed connect is only noted in connected_, because one test expects the connection to be
  // refused.
  explicit Stream(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Stream() { ::close(fd_); }
  bool Connected() const { return connected_; }
  bool Write(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it SIGPIPE
    // could end the whole test program. A partial send counts as failure too.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // One read of what is there within `ms`; "" and `closed` at the end of the stream.
  std::string ReadSome(int ms = 5000) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout also gives "", but leaves `closed` false, so callers must look at that flag to
    // tell the two apart.
    if (::poll(&p, 1, ms) <= 0) return "";
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // A reset connection counts as closed, just like an orderly end.
    if (n <= 0) {
      closed = true;
      return "";
    }
    // Counts only receives that brought data; the shaping test uses it to see whether frames came
    // in pieces.
    ++reads;
    return std::string(buf, static_cast<std::size_t>(n));
  }
  // One whole frame (by its length word), or what arrived before the stream ended.
  std::string ReadFrame(int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + Ms(ms);
    while (std::chrono::steady_clock::now() < end && !closed) {
      if (pending_.size() >= 4) {
        std::uint32_t length = 0;
        // The length word is little-endian and includes its own 4 bytes, so 04 00 00 00 is a
        // complete frame. The cast through unsigned char keeps bytes from 0x80 up from being
        // sign-extended into the higher bits.
        for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(pending_[i])) << (8 * i);
        // One receive may hold several frames; what follows the first stays in pending_ for the
        // next call.
        if (pending_.size() >= length) {
          std::string frame = pending_.substr(0, length);
          pending_.erase(0, length);
          return frame;
        }
      }
      pending_ += ReadSome(50);
    }
    return std::exchange(pending_, std::string());
  }
  // Everything until the stream ends (at most `ms`).
  std::string ReadToEnd(int ms = 10000) {
    // Starts with what an earlier ReadFrame() received but did not return.
    std::string all = std::exchange(pending_, std::string());
    const auto end = std::chrono::steady_clock::now() + Ms(ms);
    while (!closed && std::chrono::steady_clock::now() < end) all += ReadSome(50);
    return all;
  }

  bool closed = false;
  int reads = 0;

 private:
  int fd_ = -1;
  bool connected_ = false;
  // Used by ReadFrame() and ReadToEnd() only. A direct ReadSome() skips it, so calling that after
  // ReadFrame() can miss bytes already received.
  std::string pending_;
};

std::vector<int> Ids(const std::string& reply) {
  std::vector<devserver::InRecord> records;
  std::string error;
  EXPECT_TRUE(devserver::SplitReply(reply, &records, &error)) << error;
  std::vector<int> ids;
  for (const auto& r : records) {
    wire::MessageHead h;
    EXPECT_TRUE(h.ParseFromString(r.envelope));
    ids.push_back(h.proto_id());
  }
  return ids;
}

std::string Heartbeat() { return devserver::EncodeRequestFrame(devserver::kHeartbeatId, "", "", ""); }
// A heartbeat is answered by a bare length word with no records behind it.
const std::string kEmptyReply("\x04\x00\x00\x00", 4);

// A reply body of one record of id 60 whose body is `text`.
std::string Pushed(const std::string& text) {
  // Equal texts give equal bytes, so a test can compare what it received with a second call.
  wire::MessageHead h;
  h.set_proto_id(60);
  std::string out, error;
  EXPECT_TRUE(devserver::EncodeReply({{h.SerializeAsString(), text}}, 0, &out, &error));
  return out;
}

class GameTcpTest : public GameServerTest {
 protected:
  void SetUp() override {
    GameServerTest::SetUp();
    // Port 0 asks the system for a free port, which tests read back through Port().
    tcp = std::make_unique<devserver::TcpListener>(0, devserver::TcpListener::AnswerWith(*game));
  }
  void TearDown() override {
    // The listener answers through *game, so it has to go before the base class tears the game
    // down.
    tcp.reset();
    GameServerTest::TearDown();
  }
  // Waits until the listener holds `n` open connections.
  bool Open(int n) {
    // connect() can succeed before the listener has taken the connection on. A push sent in that
    // gap would miss it, so tests wait here before they push.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (tcp->OpenConnections() == n) return true;
      std::this_thread::sleep_for(Ms(1));
    }
    return false;
  }
  std::unique_ptr<devserver::TcpListener> tcp;
};

TEST_F(GameTcpTest, RegisterAndLoginOverTheStream) {
  Stream s(tcp->Port());
  ASSERT_TRUE(s.Connected());
  wire::C2SRegister reg;
  reg.set_account("alice");
  reg.set_password("pw");
  ASSERT_TRUE(s.Write(devserver::EncodeRequestFrame(3, "", "", reg.SerializeAsString())));
  EXPECT_EQ(Ids(s.ReadFrame()), std::vector<int>{4});
  wire::C2SLogin login;
  login.set_account("alice");
  login.set_password("pw");
  // Two requests in one write: answered in order.
  ASSERT_TRUE(s.Write(devserver::EncodeRequestFrame(1, "", "", login.SerializeAsString()) + Heartbeat()));
  // The whole login answer is one frame with seven records, and the heartbeat's reply must not
  // overtake it.
  EXPECT_EQ(Ids(s.ReadFrame()), (std::vector<int>{2, 14, 16, 26, 44, 52, 12}));
  EXPECT_EQ(s.ReadFrame(), kEmptyReply);
  EXPECT_EQ(tcp->Heartbeats(), 1);
  // The same account over HTTP sees what the stream did.
  Peer p = NewPeer();
  // Code 4 means the name is taken, so HTTP and the stream work on the same accounts.
  EXPECT_EQ(Register(p, "alice", "pw").records.at(0).As<wire::S2CRegister>().error_code(), 4);
}

TEST_F(GameTcpTest, RefusedFramesCloseTheConnection) {
  // The first three cases fail on the length word alone: ff ff ff 0f reads as 268,435,455 bytes.
  // The last two are well framed and fail on their content, an id of 9999 and a body that ends
  // inside a varint.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"length word below the header", std::string("\x03\x00\x00\x00", 4)},
      {"length word of 0", std::string(4, '\0')},
      {"a length word far too large", std::string("\xff\xff\xff\x0f", 4)},
      {"an id without a class", devserver::EncodeRequestFrame(9999, "", "", "")},
      {"a body that does not parse", devserver::EncodeRequestFrame(3, "", "", std::string("\xff\xff", 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new connection, since the one before was closed by the server.
    Stream s(tcp->Port());
    ASSERT_TRUE(s.Write(c.bytes));
    // Nothing may be sent before the close, not even an error reply.
    EXPECT_EQ(s.ReadToEnd(), "");
    EXPECT_TRUE(s.closed);
  }
  // The listener goes on.
  Stream s(tcp->Port());
  ASSERT_TRUE(s.Write(Heartbeat()));
  EXPECT_EQ(s.ReadFrame(), kEmptyReply);
}

TEST_F(GameTcpTest, PushesReachEveryOpenConnection) {
  Stream a(tcp->Port()), b(tcp->Port());
  ASSERT_TRUE(Open(2));
  // The result counts connections reached, not frames sent: two frames to two connections give 2.
  EXPECT_EQ(tcp->Push({Pushed("one"), Pushed("two")}), 2u);
  for (Stream* s : {&a, &b}) {
    EXPECT_EQ(s->ReadFrame(), Pushed("one"));
    EXPECT_EQ(s->ReadFrame(), Pushed("two"));
  }
}

TEST_F(GameTcpTest, ShapingSwitches) {
  const std::string one = Pushed("first frame"), two = Pushed("second frame"), three = Pushed("third");
  struct Case {
    const char* what;
    // The values are split size, frames per join, index of the frame to cut, and silence on
    // heartbeats. A split of 0, a join of 1 and a cut of -1 switch those off. The index starts at
    // 0, so 1 sends the first frame whole and half of the second.
    devserver::TcpShaping shaping;
    std::string expect;   // what the stream carries, up to its end when `closes`
    bool closes;
    // Only a lower bound, because TCP may deliver the same bytes in more pieces.
    int leastReads;
  } cases[] = {
      {"split by 5", {5, 1, -1, false}, one + two + three, false, 2},
      {"joined by 3", {0, 3, -1, false}, one + two + three, false, 1},
      {"joined and split", {7, 3, -1, false}, one + two + three, false, 2},
      {"closed inside the second frame", {0, 1, 1, false}, one + two.substr(0, two.size() / 2), true, 1},
      {"closed inside the first frame", {0, 1, 0, false}, one.substr(0, one.size() / 2), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tcp->SetShaping(c.shaping);
    {
      Stream s(tcp->Port());
      // The push below reaches only connections the listener already holds.
      ASSERT_TRUE(Open(1));
      ASSERT_EQ(tcp->Push({one, two, three}), 1u);
      std::string got;
      if (c.closes) {
        got = s.ReadToEnd();
        EXPECT_TRUE(s.closed);
      } else {
        // The connection stays open here, so ReadToEnd() would wait out its full time limit.
        // Counting bytes stops as soon as all have come.
        while (got.size() < c.expect.size() && !s.closed) {
          const std::string part = s.ReadSome();
          if (part.empty()) break;
          got += part;
        }
        EXPECT_FALSE(s.closed);
      }
      EXPECT_EQ(got, c.expect);
      EXPECT_GE(s.reads, c.leastReads);
    }
    // The old connection must be gone before the next case, or its Open(1) and the push count of 1
    // would not hold.
    ASSERT_TRUE(Open(0));
  }
}

TEST_F(GameTcpTest, HeartbeatsCanGoUnanswered) {
  devserver::TcpShaping silent;
  silent.noHeartbeat = true;
  tcp->SetShaping(silent);
  Stream s(tcp->Port());
  ASSERT_TRUE(s.Write(Heartbeat() + Heartbeat()));
  // 300 ms of silence stands for no answer; the check of `closed` then rules out that the
  // connection simply ended.
  EXPECT_EQ(s.ReadSome(300), "");
  EXPECT_FALSE(s.closed);
  // Unanswered heartbeats are still counted.
  EXPECT_EQ(tcp->Heartbeats(), 2);
  // Other requests are still answered.
  wire::C2SRegister reg;
  reg.set_account("bob");
  reg.set_password("pw");
  ASSERT_TRUE(s.Write(devserver::EncodeRequestFrame(3, "", "", reg.SerializeAsString())));
  EXPECT_EQ(Ids(s.ReadFrame()), std::vector<int>{4});
}

TEST_F(GameTcpTest, StopEndsEveryConnection) {
  Stream a(tcp->Port()), b(tcp->Port());
  ASSERT_TRUE(Open(2));
  tcp->Stop();
  EXPECT_EQ(a.ReadToEnd(), "");
  EXPECT_TRUE(a.closed);
  EXPECT_EQ(b.ReadToEnd(), "");
  EXPECT_TRUE(b.closed);
  // Port() still gives the old number after Stop(), and nothing listens there any more.
  Stream late(tcp->Port());
  EXPECT_FALSE(late.Connected());
}

TEST(TcpSwitches, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    // Tells whether the switch was recognised, not whether its value was good: "--tcp-port 70000"
    // is taken and sets an error, while "--port" is left alone without one.
    bool taken;
    std::string error;
  } cases[] = {
      {{"--tcp-port", "0"}, true, ""},
      {{"--tcp-port", "70000"}, true, "bad value for --tcp-port: 70000"},
      {{"--tcp-split", "16"}, true, ""},
      {{"--tcp-split", "0"}, true, "bad value for --tcp-split: 0"},
      {{"--tcp-join", "4"}, true, ""},
      {{"--tcp-join", "x"}, true, "bad value for --tcp-join: x"},
      {{"--tcp-close-mid-frame", "3"}, true, ""},
      {{"--tcp-close-mid-frame", "-1"}, true, "bad value for --tcp-close-mid-frame: -1"},
      {{"--tcp-no-heartbeat"}, true, ""},
      {{"--port", "1"}, false, ""},
  };
  for (const Case& c : cases) {
    devserver::TcpSwitches sw;
    std::string error;
    std::size_t i = 0;
    // The callback fetches the value only when asked and moves `i` on. A missing value makes at()
    // throw.
    const bool taken = devserver::TakeTcpSwitch(c.args[0], [&] { return c.args.at(++i); }, &sw, &error);
    EXPECT_EQ(taken, c.taken) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
  devserver::TcpSwitches sw;
  std::string error;
  const std::vector<std::string> all{"--tcp-port", "0", "--tcp-split", "16", "--tcp-join", "4",
                                     "--tcp-close-mid-frame", "3", "--tcp-no-heartbeat"};
  // The callback advances the same `i` as the loop, so a value such as "16" is not tried as a
  // switch. All results gather in one `sw`.
  for (std::size_t i = 0; i < all.size(); ++i)
    ASSERT_TRUE(devserver::TakeTcpSwitch(all[i], [&] { return all.at(++i); }, &sw, &error));
  EXPECT_EQ(sw.port, 0);
  // Port 0 is a valid choice, so a separate flag records that the switch was given.
  EXPECT_TRUE(sw.portGiven);
  EXPECT_EQ(sw.shaping.splitBytes, 16);
  EXPECT_EQ(sw.shaping.joinFrames, 4);
  EXPECT_EQ(sw.shaping.closeMidFrame, 3);
  EXPECT_TRUE(sw.shaping.noHeartbeat);
  for (const char* name : {"--tcp-port", "--tcp-split", "--tcp-join", "--tcp-close-mid-frame", "--tcp-no-heartbeat"})
    EXPECT_NE(devserver::TcpUsage().find(name), std::string::npos) << name;
  EXPECT_EQ(devserver::TcpSwitches().port, 9930);
}

}  // namespace
}  // namespace gametest
