#pragma once
// The TCP transport on a headless engine against the local server's TCP listener on a free
// loopback port, with reply frames made by the server's own classes and the log captured.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "envelope.pb.h"
#include "framework/core/runtime_setting.h"
#include "game/frames.h"
#include "game/tcp_listener.h"
#include "protocol/http/http_game_network.h"
#include "protocol/tcp/tcp_client.h"

namespace tcptest {

using Bytes = std::vector<uint8_t>;

// One record as the server writes it.
inline devserver::OutRecord Rec(int id, const std::string& body, const std::string& session = "s-1") {
  wire::MessageHead head;
  head.set_proto_id(id);
  head.set_session_id(session);
  head.set_user_id("u-1");
  head.set_server_time(1'800'000'000'000);
  return {head.SerializeAsString(), body};
}

// A reply body of these records.
inline std::string Reply(const std::vector<devserver::OutRecord>& records) {
  std::string out, error;
  EXPECT_TRUE(devserver::EncodeReply(records, 0, &out, &error)) << error;
  return out;
}

// A loopback listener whose accept queue is full: connects to it neither complete nor fail.
class StalledListener {
 public:
  StalledListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    // Fill the queue until a connect stays pending.
    for (int i = 0; i < 8; ++i) {
      const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      fillers_.push_back(c);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      pollfd p{c, POLLOUT, 0};
      if (::poll(&p, 1, 200) == 0) return;  // this one stays pending: the queue is full
    }
    port_ = 0;
  }
  ~StalledListener() {
    for (int c : fillers_) ::close(c);
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A loopback port where nothing listens: connects are refused.
inline int RefusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Open file descriptors of this process.
inline int OpenFds() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

// What one handled record looked like.
struct Seen {
  int32_t id = 0;
  std::string session;
  Bytes body;
  bool onFrameThread = false;
};

class TcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TcpClient::ResetForTests();
    HttpGameNetwork::ResetForTests();
    // Quick reconnects and heartbeats; the connect time-out stays generous for slow runs.
    TcpClient::ReconnectDelay = 0.1;
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    e.SetFixedStep(1.0 / 60.0);
    RuntimeSetting::TcpGameServerIp = "127.0.0.1";
    frameThread = std::this_thread::get_id();
  }

  void TearDown() override {
    if (node) {
      engine::Destroy(node);
      e.StepFrames(1);
    }
    if (listener) listener->Stop();
    listener.reset();
    engine::log::SetSink(nullptr);
    TcpClient::ResetForTests();
    HttpGameNetwork::ResetForTests();
    RuntimeSetting::TcpGameServerIp.clear();
    RuntimeSetting::TcpGameServerPort = 0;
  }

  devserver::TcpListener& Listen(devserver::TcpListener::Answer answer = {}, devserver::TcpShaping shaping = {}) {
    listener = std::make_unique<devserver::TcpListener>(0, std::move(answer), shaping);
    return *listener;
  }

  // To the one open connection.
  void Push(const std::vector<std::string>& frames) { ASSERT_EQ(listener->Push(frames), 1u); }

  // Handlers for `ids` on the TCP transport that record what they get.
  void Watch(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
      TcpClient::Register(id, [this](int32_t pid, const std::string& session, const Bytes& data, int32_t size) {
        EXPECT_EQ(static_cast<size_t>(size), data.size());
        seen.push_back({pid, session, data, std::this_thread::get_id() == frameThread});
      });
  }

  TcpClient* StartClient(int port) {
    RuntimeSetting::TcpGameServerPort = port;
    node = engine::Node::Create("TcpClient");
    client = node->AddComponent<TcpClient>();
    return client;
  }

  // Frames until `done`, with a little real time between them for the threads; false after
  // `seconds` of real time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    // The tests never leave the loopback range.
    EXPECT_EQ(RuntimeSetting::TcpGameServerIp.rfind("127.", 0), 0u) << RuntimeSetting::TcpGameServerIp;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      e.StepFrames(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Connected at both ends: the listener has taken the connection, so pushes reach it.
  bool Connected() {
    return RunUntil([&] { return client->IsConnected() && (!listener || listener->OpenConnections() == 1); });
  }

  int Count(const std::string& part) const {
    int n = 0;
    for (const auto& l : logs) n += l.find(part) != std::string::npos;
    return n;
  }
  std::string Logs() const {
    std::string all;
    for (const auto& l : logs) all += l + "\n";
    return all;
  }

  engine::Engine e;
  std::unique_ptr<devserver::TcpListener> listener;
  engine::Node* node = nullptr;
  TcpClient* client = nullptr;
  std::vector<std::string> logs;
  std::vector<Seen> seen;
  std::thread::id frameThread;
};

}  // namespace tcptest
