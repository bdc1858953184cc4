// The TCP transport from the engine's frame loop against the local game server's rules over its
// TCP listener: registration and login, the pushes in order, the session id of the stream.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "framework/core/runtime_setting.h"
#include "game/game_server.h"
#include "game/tcp_listener.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"
#include "protocol/tcp/tcp_client.h"
#include "support/table_test_util.h"

namespace {

namespace fs = std::filesystem;

// Runs client and server in one process over a real loopback connection. Each handled record adds
// one entry to ids, sessions and bodies, so the same index in all three describes the same record.
class TcpE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    TcpClient::ResetForTests();
    HttpGameNetwork::ResetForTests();
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    e.SetFixedStep(1.0 / 60.0);
    // The random suffix gives each run its own data directory; with a shared one, "alice" could
    // already be registered and the first reply would differ.
    dir = fs::temp_directory_path() / ("ramparts-tcp-e2e-" + std::to_string(std::random_device{}()));
    devserver::GameOptions o;
    o.dataDir = dir;
    o.referenceFile = tabletest::BuiltReferenceData();
    o.logTo = nullptr;
    game = std::make_unique<devserver::GameServer>(o);
    // Port 0 lets the system choose a free port, so the client's setting can be filled in only
    // after the listener exists.
    listener = std::make_unique<devserver::TcpListener>(0, devserver::TcpListener::AnswerWith(*game));
    RuntimeSetting::TcpGameServerIp = "127.0.0.1";
    RuntimeSetting::TcpGameServerPort = listener->Port();
    // Covers all even ids from 2 to 64, so a record that the test does not expect is also noted
    // and upsets the counts.
    for (int id = 2; id <= 64; id += 2)
      TcpClient::Register(id, [this](int32_t pid, const std::string& session, const std::vector<uint8_t>& body, int32_t) {
        ids.push_back(pid);
        sessions.push_back(session);
        bodies.push_back(body);
      });
    node = engine::Node::Create("TcpClient");
    client = node->AddComponent<TcpClient>();
  }
  void TearDown() override {
    // The client goes first and gets one frame for its removal while the listener still runs. The
    // listener is then released before the game it answers with.
    engine::Destroy(node);
    e.StepFrames(1);
    listener->Stop();
    game->Stop();
    listener.reset();
    game.reset();
    // The sink writes into this fixture's logs, so it is detached before the fixture is gone.
    engine::log::SetSink(nullptr);
    TcpClient::ResetForTests();
    RuntimeSetting::TcpGameServerIp.clear();
    RuntimeSetting::TcpGameServerPort = 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Steps the engine frame by frame until the condition holds, for at most 60 seconds of real
  // time. The short sleep gives the server's threads room to work between frames.
  bool RunUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      e.StepFrames(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  std::string Logs() const {
    std::string all;
    for (const auto& l : logs) all += l + "\n";
    return all;
  }

  engine::Engine e;
  fs::path dir;
  std::unique_ptr<devserver::GameServer> game;
  std::unique_ptr<devserver::TcpListener> listener;
  engine::Node* node = nullptr;
  TcpClient* client = nullptr;
  std::vector<int32_t> ids;
  std::vector<std::string> sessions;
  std::vector<std::vector<uint8_t>> bodies;
  std::vector<std::string> logs;
};

TEST_F(TcpE2E, RegisterAndLogInOverTheStream) {
  proto::C2SRegister r;
  r.set_account("alice");
  r.set_password("pw-alice");
  TcpClient::Send(ProtoID::C2SRegister, r);
  ASSERT_TRUE(RunUntil([&] { return ids.size() == 1; })) << Logs();
  EXPECT_EQ(ids[0], ProtoID::S2CRegister);
  proto::S2CRegister reg;
  ASSERT_TRUE(reg.Parse(bodies[0], 0, static_cast<int32_t>(bodies[0].size())));
  EXPECT_EQ(static_cast<int>(reg.error_code()), 1);

  proto::C2SLogin l;
  l.set_account("alice");
  l.set_password("pw-alice");
  TcpClient::Send(ProtoID::C2SLogin, l);
  // One registration record plus seven from the login make eight. The test is for equality, so a
  // ninth record in the same frame would let the wait run out.
  ASSERT_TRUE(RunUntil([&] { return ids.size() == 8; })) << Logs();
  EXPECT_EQ(std::vector<int32_t>(ids.begin() + 1, ids.end()), (std::vector<int32_t>{2, 14, 16, 26, 44, 52, 12}));
  // The login reply's session id is the stream's from its record on.
  EXPECT_EQ(sessions[1].size(), 64u);
  EXPECT_EQ(TcpClient::sessionId, sessions[1]);
  // Both requests travelled over one connection; a reconnect in between would have raised this
  // count.
  EXPECT_EQ(listener->Accepted(), 1);
  EXPECT_TRUE(client->IsConnected());
}

}  // namespace
