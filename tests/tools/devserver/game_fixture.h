#pragma once
// The game server in this process on a free loopback port, with a fresh data folder and the
// build's real reference data, and a small peer that speaks the protocol through the server's
// libprotobuf classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "envelope.pb.h"
#include "game/frames.h"
#include "game/game_server.h"
#include "support/loopback_server.h"

namespace gametest {

namespace fs = std::filesystem;

inline fs::path ReferenceFile() {
  return fs::path(RAMPARTS_BINARY_DIR) / "content" / "out" / "res" / "bins" / "reference.bytes";
}

inline fs::path FreshDir(const std::string& tag) {
  return fs::temp_directory_path() / ("ramparts-game-" + tag + "-" + std::to_string(std::random_device{}()));
}

struct Record {
  wire::MessageHead head;
  std::string body;
  template <typename M>
  M As() const {
    M m;
    EXPECT_TRUE(m.ParseFromString(body)) << m.GetTypeName();
    return m;
  }
};

struct Answer {
  int status = 0;  // 0: no HTTP reply
  std::string bytes;
  std::vector<Record> records;
  bool whole = false;  // the body split into records without an error
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& r : records) ids.push_back(r.head.proto_id());
    return ids;
  }
};

// A plain HTTP call to 127.0.0.1:`port` (status 0: no reply).
struct HttpResult {
  int status = 0;
  std::string body;
};
HttpResult HttpCall(int port, const std::string& method, const std::string& path, const std::string& body = "");

// One player's connection: keeps the ids of the last login reply, like the game client.
class Peer {
 public:
  explicit Peer(int port);
  ~Peer();
  Peer(Peer&&) noexcept;

  Answer PostFrame(const std::string& frame);
  Answer Send(int protoId, const google::protobuf::Message& m) {
    return PostFrame(devserver::EncodeRequestFrame(protoId, sessionId, userId, m.SerializeAsString()));
  }

  std::string sessionId;
  std::string userId;

 private:
  struct Connection;
  std::unique_ptr<Connection> http_;
};

class GameServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(ReferenceFile())) << "build the content first: " << ReferenceFile();
    dir = FreshDir("server");
    Start();
  }
  void TearDown() override {
    StopServer();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  virtual devserver::GameOptions Options() {
    devserver::GameOptions o;
    o.dataDir = dir;
    o.referenceFile = ReferenceFile();
    o.clock = [this] { return nowMs; };
    o.logTo = nullptr;
    return o;
  }
  void Start() {
    game = std::make_unique<devserver::GameServer>(Options());
    http = std::make_unique<testsupport::HttpServer>();
    game->Mount(http->server());
    http->Start();
  }
  void StopServer() {
    if (game) game->Stop();
    if (http) http->Stop();
    http.reset();
    game.reset();
  }
  Peer NewPeer() { return Peer(http->port()); }

  Answer Register(Peer& p, const std::string& account, const std::string& password);
  Answer Login(Peer& p, const std::string& account, const std::string& password);

  fs::path dir;
  std::int64_t nowMs = 1'800'000'000'000;
  std::unique_ptr<devserver::GameServer> game;
  std::unique_ptr<testsupport::HttpServer> http;
};

}  // namespace gametest
