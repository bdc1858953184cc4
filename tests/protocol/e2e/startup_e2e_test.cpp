// The transport as start-up makes it: the content update's last step puts it on the persistent
// object "HttpGameNetwork", and through it the client registers and logs in to the local game
// server, before and after a change of scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "game/game_server.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"
#include "support/update_fixture.h"

namespace {

class StartUpTransport : public updatetest::ContentUpdate {
 protected:
  void SetUp() override {
    ContentUpdate::SetUp();
    HttpGameNetwork::ResetForTests();
    devserver::GameOptions o;
    o.dataDir = root / "game";
    o.referenceFile = fs::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";
    o.logTo = nullptr;
    game = std::make_unique<devserver::GameServer>(o);
    game->Mount(gameHttp.server());
    gameHttp.Start();
    RuntimeSetting::HttpGameServer = "http://127.0.0.1:" + std::to_string(gameHttp.port());
  }
  void TearDown() override {
    StopClient();
    game->Stop();
    gameHttp.Stop();
    game.reset();
    HttpGameNetwork::ResetForTests();
    RuntimeSetting::HttpGameServer.clear();
    ContentUpdate::TearDown();
  }
  void Send(int32_t id, const ProtoMessage& m) { HttpGameNetwork::SendMessage(id, m); }
  bool Idle() { return !HttpGameNetwork::IsPosting() && HttpGameNetwork::msgBufList.empty(); }

  std::unique_ptr<devserver::GameServer> game;
  testsupport::HttpServer gameHttp;
  std::vector<int32_t> handled;
};

TEST_F(StartUpTransport, TheLastStepMakesThePersistentTransportThroughWhichTheClientLogsIn) {
  StartClient();
  ASSERT_TRUE(RunToEnd());
  engine->StepFrames(1);
  HttpGameNetwork* transport = HttpGameNetwork::Instance;
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->node().Name(), "HttpGameNetwork");
  // Its start ran: PlayerSystem::Init registered the game's 32 handlers. The test's recorders
  // take their places.
  EXPECT_TRUE(transport->IsStarted());
  EXPECT_EQ(HttpGameNetwork::mDispatcher.size(), 32u);
  HttpGameNetwork::mDispatcher.clear();
  for (int id = 2; id <= 64; id += 2)
    HttpGameNetwork::Register(id, [this](int32_t pid, const std::string&, const std::vector<uint8_t>&, int32_t) {
      handled.push_back(pid);
    });

  proto::C2SRegister reg;
  reg.set_account("frank");
  reg.set_password("pw-frank-1");
  Send(ProtoID::C2SRegister, reg);
  proto::C2SLogin login;
  login.set_account("frank");
  login.set_password("pw-frank-1");
  Send(ProtoID::C2SLogin, login);
  ASSERT_TRUE(RunUntil([&] { return handled.size() >= 8 && Idle(); }));
  EXPECT_EQ(handled, (std::vector<int32_t>{4, 2, 14, 16, 26, 44, 52, 12}));

  // A change of scene keeps the transport and its session.
  const std::string session = HttpGameNetwork::sessionId.value_or("");
  engine->Scenes().Load(0);
  engine->StepFrames(2);
  ASSERT_EQ(HttpGameNetwork::Instance, transport);
  handled.clear();
  const proto::C2SChallengedInfo ask;
  Send(ProtoID::C2SChallengedInfo, ask);
  ASSERT_TRUE(RunUntil([&] { return !handled.empty() && Idle(); }));
  EXPECT_EQ(handled, std::vector<int32_t>{ProtoID::S2CChallengedInfo});
  EXPECT_EQ(HttpGameNetwork::sessionId.value_or(""), session);
}

}  // namespace
