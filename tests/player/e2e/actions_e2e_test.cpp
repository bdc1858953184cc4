// The senders and the action reply handlers against the local game server, from the engine's
// frame loop: a scripted session (upgrade a building, speed it up, train, collect, buy) in
// which each reply must update the records, and a new login afterwards must find the server's
// state equal to what the replies left on the client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "framework/core/global.h"
#include "framework/core/runtime_setting.h"
#include "framework/popups/tip_panel.h"
#include "game/game_server.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "support/framework_harness.h"
#include "support/loopback_server.h"
#include "support/player_records.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace {

namespace fs = std::filesystem;
using PS = PlayerSystem;
using P = PlayerData;
using CT = proto::ConditionReference::ConditionType;

class PlayerE2E : public fwtest::World {
 protected:
  static constexpr const char* kAccount = "builder";
  static constexpr const char* kPassword = "pw-Never-Logged-7";

  void SetUp() override {
    World::SetUp();
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    Global::IsShowLog = true;
    manager = MakeManager();

    dir = fs::temp_directory_path() / ("ramparts-player-e2e-" + std::to_string(std::random_device{}()));
    devserver::GameOptions o;
    o.dataDir = dir;
    o.referenceFile = tabletest::BuiltReferenceData();
    serverLog = std::tmpfile();
    o.logTo = serverLog;
    game = std::make_unique<devserver::GameServer>(o);
    game->Mount(http.server());
    http.Start();
    RuntimeSetting::HttpGameServer = "http://127.0.0.1:" + std::to_string(http.port());

    PS::EventRefreshServerTime.Subscribe(this, [this](int64_t t) { serverTime = t; });
    PS::EventRegister.Subscribe(this, [this] { Saw("Register"); });
    PS::EventPlayerInfo.Subscribe(this, [this] { Saw("PlayerInfo"); });
    PS::EventRefreshBuilding.Subscribe(this, [this](PS::ConditionType t) { Saw("RefreshBuilding(" + std::to_string(t) + ")"); });
    PS::EventBuildingSpeedup.Subscribe(this, [this](PS::ConditionType t) { Saw("BuildingSpeedup(" + std::to_string(t) + ")"); });
    PS::EventRefreshTrainMonster.Subscribe(this, [this] { Saw("RefreshTrainMonster"); });
    PS::EventRefreshYield.Subscribe(this, [this](proto::ItemType t, int n) {
      Saw("RefreshYield(" + std::to_string(t) + ")");
      yieldGained = n;
    });
    PS::EventRefreshResources.Subscribe(this, [this] { Saw("RefreshResources"); });
    PS::EventRefreshShopItem.Subscribe(this, [this](int id, int n) {
      Saw("RefreshShopItem(" + std::to_string(id) + ")");
      shopGained = n;
    });

    // The transport as the content update leaves it: its start registers the game's handlers.
    ASSERT_NE(HttpGameNetwork::Create(), nullptr);
    Frames(1);
  }

  void TearDown() override {
    if (game) game->Stop();
    http.Stop();
    game.reset();
    if (serverLog) std::fclose(serverLog);
    for (auto* e : {&PS::EventRegister, &PS::EventPlayerInfo, &PS::EventRefreshTrainMonster, &PS::EventRefreshResources})
      e->UnsubscribeOwner(this);
    PS::EventRefreshServerTime.UnsubscribeOwner(this);
    PS::EventRefreshBuilding.UnsubscribeOwner(this);
    PS::EventBuildingSpeedup.UnsubscribeOwner(this);
    PS::EventRefreshYield.UnsubscribeOwner(this);
    PS::EventRefreshShopItem.UnsubscribeOwner(this);
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    RuntimeSetting::HttpGameServer.clear();
    engine::log::SetSink(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
    World::TearDown();
  }

  void Saw(std::string e) { events.push_back(std::move(e)); }
  bool Idle() { return !HttpGameNetwork::IsPosting() && HttpGameNetwork::msgBufList.empty(); }
  // Frames until the queue is empty, with real time for the server while a request is out.
  bool Settle(double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until && !Idle()) {
      for (int k = 0; k < 20 && engine::net::ActiveRequests() > 0; ++k) engine::net::PumpWait(1);
      Frames(1);
    }
    Frames(2);
    return Idle();
  }
  // Sends, waits for the reply, and gives the events it raised.
  std::vector<std::string> Do(const std::function<void()>& send) {
    events.clear();
    CloseToast();
    send();
    EXPECT_TRUE(Settle());
    return events;
  }
  std::string Toast() const {
    engine::Node* n = manager->Top ? manager->Top->FindChild("TipPanel") : nullptr;
    if (!n || !n->ActiveSelf()) return "";
    auto* tip = n->GetComponent<TipPanel>();
    return tip && tip->text ? tip->text->GetText() : "";
  }
  void CloseToast() { UIManager::ClosePanel<TipPanel>(Define::UILayer::Top); }
  DateTime ServerNow() const { return DateTime::FromUnixMilliseconds(serverTime); }

  void LogIn() {
    ASSERT_EQ(Do([] { PS::SendLogin(kAccount, kPassword); }), std::vector<std::string>{"PlayerInfo"});
  }

  fs::path dir;
  std::FILE* serverLog = nullptr;
  std::unique_ptr<devserver::GameServer> game;
  testsupport::HttpServer http;
  UIManager* manager = nullptr;
  int64_t serverTime = 0;
  int yieldGained = -1;
  int shopGained = -1;
  std::vector<std::string> events;
  std::vector<std::string> logs;
};

TEST_F(PlayerE2E, UpgradeSpeedUpTrainCollectBuyEachReplyUpdatesTheRecords) {
  ASSERT_EQ(Do([] { PS::SendRegister(kAccount, kPassword); }), std::vector<std::string>{"Register"});
  LogIn();
  ASSERT_EQ(P::GoldBaseLevel, 1);
  ASSERT_FALSE(P::GoldBaseLevelMarkup);
  ASSERT_FALSE(MonsterSystem::PVPMonsterDatas.empty());

  // Upgrade the gold base: the price is paid, the upgrade runs until a time after now.
  const int gold0 = P::Gold, wood0 = P::Wood, diamond0 = P::Diamond;
  EXPECT_EQ(Do([] { PS::SendLevelupBuilding(CT::GoldBase); }), std::vector<std::string>{"RefreshBuilding(2)"});
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::GoldBaseLevel, 1);
  EXPECT_TRUE(P::GoldBaseLevelMarkup);
  EXPECT_GT(P::GoldBaseLevelTime, ServerNow());
  EXPECT_LT(P::Gold + P::Wood, gold0 + wood0);

  // Speed it up: diamonds pay for the rest, the level is there at once.
  const DateTime finish = P::GoldBaseLevelTime;
  EXPECT_EQ(Do([] { PS::SendBuildingSpeedup(CT::GoldBase); }), std::vector<std::string>{"BuildingSpeedup(2)"});
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::GoldBaseLevel, 2);
  EXPECT_FALSE(P::GoldBaseLevelMarkup);
  EXPECT_LT(P::Diamond, diamond0);
  EXPECT_EQ(P::GoldBaseLevelTime, finish);  // a speed-up leaves the stored time

  // Train one unit of the first monster kind.
  const std::shared_ptr<PVPMonsterData> kind = MonsterSystem::PVPMonsterDatas.front();
  EXPECT_EQ(Do([&] { PS::SendTrainMonster(kind->MonsterId, 1); }), std::vector<std::string>{"RefreshTrainMonster"});
  EXPECT_EQ(Toast(), "");
  EXPECT_TRUE(kind->MonsterTrainMarkup);
  EXPECT_GE(kind->MonsterTrainCount + kind->MonsterCount, 1);
  EXPECT_LE(kind->MonsterTrainTime, ServerNow());

  // Collect the gold base's yield: gold is the server's new total.
  const int goldBefore = P::Gold;
  EXPECT_EQ(Do([] { PS::SendGetYield(proto::ItemType::Gold); }), std::vector<std::string>{"RefreshYield(2)"});
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::Gold, goldBefore + yieldGained);

  // Buy the first shop offer.
  const auto offer = GlobalConfig::GetShopList().at(0);
  const int diamondBefore = P::Diamond, goldBeforeBuy = P::Gold;
  EXPECT_EQ(Do([&] { PS::SendBuyItem(offer->id()); }),
            (std::vector<std::string>{"RefreshResources", "RefreshShopItem(" + std::to_string(offer->id()) + ")"}));
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(P::Diamond, diamondBefore - offer->buy_item_count());
  EXPECT_EQ(P::Gold, goldBeforeBuy + offer->item_count());
  EXPECT_EQ(shopGained, offer->item_count());

  // What the replies left on the client is what the server holds: a new login from nothing
  // brings the same records.
  const std::string client = playertest::Dump();
  playertest::ResetPlayerState();
  LogIn();
  EXPECT_EQ(playertest::Dump(), client);
}

// A refused action shows its tip and changes nothing on the client or the server.
TEST_F(PlayerE2E, ARefusedUpgradeShowsItsTipAndChangesNothing) {
  ASSERT_EQ(Do([] { PS::SendRegister(kAccount, kPassword); }), std::vector<std::string>{"Register"});
  LogIn();
  EXPECT_EQ(Do([] { PS::SendLevelupBuilding(CT::GoldBase); }), std::vector<std::string>{"RefreshBuilding(2)"});
  // A second upgrade of the same building while the first runs.
  const std::string before = playertest::Dump();
  EXPECT_TRUE(Do([] { PS::SendLevelupBuilding(CT::GoldBase); }).empty());
  EXPECT_EQ(Toast(), Global::LanguageText(29));
  EXPECT_EQ(playertest::Dump(), before);
  playertest::ResetPlayerState();
  LogIn();
  EXPECT_EQ(playertest::Dump(), before);
}

}  // namespace
