#pragma once
// A headless world for reply-handler tests: the game's 32 handlers registered, the compiled
// reference data loaded, a panel manager for the toast, the player state fresh, every player
// event recorded and the log captured. Feed() hands a reply record to the real transport.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "framework/core/global.h"
#include "framework/popups/tip_panel.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "support/framework_harness.h"
#include "support/player_events.h"
#include "support/player_state.h"
#include "support/reply_bytes.h"
#include "support/table_test_util.h"

namespace playertest {

class Replies : public fwtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    HttpGameNetwork::ResetForTests();
    PlayerSystem::Init();
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
    manager = MakeManager();
    ResetPlayerState();
    Global::IsShowLog = true;
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    events = std::make_unique<EventRecorder>();
  }
  void TearDown() override {
    events.reset();
    engine::log::SetSink(nullptr);
    HttpGameNetwork::ResetForTests();
    ResetPlayerState();
    GlobalConfig::InitBin();
    World::TearDown();
  }

  // One reply record of `id` with `body`, through the transport's reply processing. The toast,
  // the events and the log of an earlier Feed are forgotten first.
  void Feed(int32_t id, const std::vector<uint8_t>& body, std::optional<int64_t> serverTime = 1'700'000'000'000) {
    UIManager::ClosePanel<TipPanel>(Define::UILayer::Top);
    events->names.clear();
    logs.clear();
    const auto reply = replybytes::Reply({replybytes::Record({.id = id, .serverTime = serverTime}, body)});
    HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
  }

  // The toast's text while it shows, else "".
  std::string Toast() const {
    engine::Node* n = manager && manager->Top ? manager->Top->FindChild("TipPanel") : nullptr;
    if (!n || !n->ActiveSelf()) return {};
    auto* tip = n->GetComponent<TipPanel>();
    return tip && tip->text ? tip->text->GetText() : std::string();
  }
  // The language text a tip shows; the test's table must hold it.
  static std::string Text(int id) {
    std::string t = Global::LanguageText(id);
    EXPECT_FALSE(t.empty()) << "language text " << id;
    return t;
  }
  bool Logged(std::string_view part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Raised() const { return events->Raised(); }

  UIManager* manager = nullptr;
  std::unique_ptr<EventRecorder> events;
  std::vector<std::string> logs;
};

}  // namespace playertest
