#pragma once
// The game scene as the client enters it after a login: the real scene's entry shows the HUD and
// then the world panel, with the battle content preloaded, at a fixed step of 1/64 s.
#include <gtest/gtest.h>

#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/world/battle_hooks.h"
#include "battle/world/battle_panel.h"
#include "engine/ui/graphic.h"
#include "screens/hud/game_panel.h"
#include "screens/hud/hud_hooks.h"
#include "screens/hud/tower_info.h"
#include "screens/hud/tower_list_item.h"
#include "support/screen_fixture.h"

namespace hudtest {

inline constexpr double kStep = 1.0 / 64.0;
inline constexpr const char* kHud = "Canvas/UI/GamePanel";

class Hud : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(PreloadBattleContent());
    e->SetFixedStep(kStep);
    InstallBattleHooks();
    InstallHudHooks();
  }
  void TearDown() override {
    Hooks::ShowGamePanel = nullptr;
    Hooks::ShowBattlePanel = nullptr;
    Hooks::ShowGuidePanelAt = nullptr;
    Hooks::CloseGuidePanel = nullptr;
    ScreenWorld::TearDown();
  }

  // Logs in and enters the game scene through its entry; the main tutorial is done unless the
  // test set another step on the server first.
  void Enter() {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    Sql("UPDATE accounts SET guide_step = 16, pvp_guide = 1, monster_tower_guide = 1 WHERE id = " +
        std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_NO_FATAL_FAILURE(EnterScene());
  }
  // The game scene for the account logged in now.
  void EnterScene() {
    engine::LoadScene(Define::Scene::Game);
    auto shown = [] {
      engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::UI) : nullptr;
      engine::Node* n = root ? root->FindChild("GamePanel") : nullptr;
      return n ? n->GetComponent<GamePanel>() : nullptr;
    };
    ASSERT_TRUE(RunUntil([&] { return shown() != nullptr && UIManager::Current->LayerRoot(Define::UILayer::UI)->FindChild("BattlePanel"); }, 20));
    hud = shown();
    canvasNode = nullptr;
    ASSERT_NE(hud, nullptr);
    Frames(40);  // the slides of the home view end
    ASSERT_TRUE(RunUntilIdle());
  }

  std::string TextAt(const std::string& path) {
    engine::Node* n = hud->GetNode()->Find(path);
    auto* t = n ? n->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->GetText() : "<no text " + path + ">";
  }
  float Y(const std::string& path) {
    engine::Node* n = hud->GetNode()->Find(path);
    return n ? n->LocalPosition().y : -99999;
  }
  bool Shown(const std::string& path) {
    engine::Node* n = hud->GetNode()->Find(path);
    return n && n->ActiveInHierarchy();
  }
  void TapHud(const std::string& path) { ASSERT_NO_FATAL_FAILURE(Tap(std::string(kHud) + "/" + path)); }
  // A button with the press effect runs its action 0.3 s after the tap.
  void TapAndWait(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(TapHud(path));
    Frames(40);
  }

  GamePanel* hud = nullptr;
};

}  // namespace hudtest
