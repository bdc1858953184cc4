#pragma once
// The world panel after a login to the local game server (battle/world/world_fixture.h), whose
// building taps open the building screen, and the game server on a clock the test moves by hand.
#include <atomic>
#include <cstdint>
#include <string>

#include "battle/world/world_fixture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/popups/tip_panel.h"
#include "screens/building/base_level_panel.h"

namespace homescreens {

class E2E : public worldtest::WorldPanel {
 protected:
  void ServerOptions(devserver::GameOptions& o) override {
    o.clock = [this] { return serverNow.load(); };
    o.newAccount.gold = o.newAccount.food = o.newAccount.wood = 100000;
  }

  // Moves the game server's clock; the client learns it with the next reply.
  void Later(double seconds) { serverNow += static_cast<int64_t>(seconds * 1000); }
  DateTime ClientNow() { return Singleton<ServerTime>::Instance()->DateTime; }

  // The world panel, then a tap on one of its buildings ("GoldBaseButton" ...).
  void OpenBuilding(const std::string& button) {
    BattlePanel* world = ShowWorld();
    ASSERT_NE(world, nullptr);
    Frames(2);
    engine::Node* b = world->node().FindInDescendants(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_NO_FATAL_FAILURE(Tap(b->Path()));
    Frames(2);
    engine::Node* panel = UIManager::Current->UI->FindChild("BaseLevelPanel");
    ASSERT_TRUE(panel && panel->ActiveSelf()) << "the tap opened no building screen";
  }
  // Taps a node under a panel of the UI layer, waits out the press (0.3 s) and every reply.
  void Press(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(Tap("Canvas/UI/" + path));
    Frames(20);
    ASSERT_TRUE(RunUntilIdle());
  }
  std::string Text(const std::string& path) { return Drive().TextOf("Canvas/UI/" + path); }
  bool Shown(const std::string& path) {
    engine::Node* n = Drive().Find("Canvas/UI/" + path);
    return n && n->ActiveInHierarchy();
  }
  std::string Toast() {
    engine::Node* n = UIManager::Current->Top->FindChild("TipPanel");
    if (!n || !n->ActiveSelf()) return "";
    auto* tip = n->GetComponent<TipPanel>();
    return tip && tip->text ? tip->text->GetText() : "";
  }

  std::atomic<int64_t> serverNow{1'767'268'800'000};  // 2026-01-01 12:00 UTC
};

}  // namespace homescreens
