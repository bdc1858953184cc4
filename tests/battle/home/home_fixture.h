#pragma once
// The world panel showing a freshly logged-in player's home base, against the local game server
// on a clock the test sets: the server's clock and the client's server clock move together.
#include <any>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/world/battle_panel.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/hooks.h"
#include "framework/ui/panel_args.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "protocol/proto_id.h"
#include "support/screen_fixture.h"

namespace hometest {

using CT = proto::ConditionReference::ConditionType;

class HomeWorld : public screentest::ScreenWorld {
 protected:
  static constexpr int64_t kStart = 1'767'225'600'000;  // 2026-01-01 00:00:00

  void ServerOptions(devserver::GameOptions& o) override {
    o.clock = [this] { return now.load(); };
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenWorld::SetUp());
    Hooks::ShowGuidePanel = [this](Define::GuideType g) { guides.push_back(std::to_string(static_cast<int>(g))); };
    Hooks::ShowGuidePanelAt = [this](Define::GuideType g, engine::Node* n) {
      guides.push_back(std::to_string(static_cast<int>(g)) + ":" +
                       (n ? n->Parent()->Name() + "/" + n->Name() : std::string("?")));
    };
  }
  void TearDown() override {
    Hooks::ShowGuidePanel = nullptr;
    Hooks::ShowGuidePanelAt = nullptr;
    ScreenWorld::TearDown();
  }

  // A fresh account logged in, its tutorial done, and the world panel shown.
  void LoginAndShow(int guideStep = Define::GuideStep::CompleteGuideStep) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    PlayerData::GuideStep = guideStep;
    panel = UIManager::ShowPanel<BattlePanel>();
    ASSERT_NE(panel, nullptr);
    Frames(2);
  }

  // The same account logged in again: the records as the server now has them.
  void LoginAgain() {
    int info = 0;
    PlayerSystem::EventPlayerInfo.Subscribe(this, [&info] { ++info; });
    PlayerSystem::SendLogin(account, "pw-Screen-1");
    const bool in = RunUntil([&] { return info > 0 && Idle(); });
    PlayerSystem::EventPlayerInfo.UnsubscribeOwner(this);
    ASSERT_TRUE(in) << "second login of " << account << " got no player information";
  }

  // Both clocks at `ms` since 1970: the server's, and the client's copy of it (which then ticks
  // on by itself, 100 ms every 0.1 s).
  void SetClock(int64_t ms) {
    now = ms;
    Singleton<ServerTime>::Instance()->DateTime = DateTime::FromUnixMilliseconds(ms);
  }
  int64_t ClientClock() const { return Singleton<ServerTime>::Instance()->DateTime.UnixMilliseconds(); }

  engine::ui::Slider* Bar(int type) const {
    const char* names[] = {"", "MainBaseButton", "GoldBaseButton", "FoodBaseButton", "WoodBaseButton",
                           "MonsterTowerButton"};
    engine::Node* b = panel->bases->Find(names[type]);
    engine::Node* bar = b ? b->FindInDescendants("ProgressBar") : nullptr;
    return bar ? bar->GetComponent<engine::ui::Slider>() : nullptr;
  }
  bool BarShown(int type) const {
    auto* bar = Bar(type);
    return bar && bar->GetNode()->ActiveInHierarchy();
  }
  std::string LevelText(int type) const {
    const char* names[] = {"", "MainBaseButton", "GoldBaseButton", "FoodBaseButton", "WoodBaseButton",
                           "MonsterTowerButton"};
    engine::Node* b = panel->bases->Find(names[type]);
    engine::Node* n = b ? b->FindInDescendants("Level") : nullptr;
    auto* t = n ? n->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->GetText() : "?";
  }

  std::atomic<int64_t> now{kStart};
  BattlePanel* panel = nullptr;
  std::vector<std::string> guides;  // tutorial overlays asked for: "type" or "type:parent/target"
};

}  // namespace hometest
