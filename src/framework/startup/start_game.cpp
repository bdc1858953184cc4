/*
 * Chooses how the start scene begins from Global::LoginType. None applies the server profile and
 * log switch, then hands over to the version check; the other two cases go straight to the login
 * panel, RepetitionLogin with a tip on top. Every case then reaches the server time singleton and
 * the device bridge hook.
 */
#include "framework/startup/start_game.h"

#include "engine/log/log.h"
#include "engine/time/clock.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/runtime_setting.h"
#include "framework/core/singleton.h"
#include "framework/popups/tip_panel.h"
#include "framework/ui/ui_manager.h"
#include "player/server_time.h"

void StartGame::Awake() { Instance = this; }

void StartGame::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void StartGame::Start() {
  engine::Time::SetTargetFrameRate(60);
  switch (Global::LoginType) {
    case Define::LoginType::None:
      // Must come before the version check is attached, because DetectionVersion reads its server
      // address and local version from RuntimeSetting.
      RuntimeSetting::ApplyProfile(server);
      Global::IsShowLog = isShowLog;
      if (Hooks::AttachVersionCheck) {
        Hooks::AttachVersionCheck(node());
      } else {
        // Without the version check nobody else adds the manager; popups still need one.
        engine::log::Error("no version check in this build; start-up stops at the start scene");
        AddComponent<UIManager>();
      }
      break;
    case Define::LoginType::RepetitionLogin:
      AddComponent<UIManager>();
      Hooks::Call(Hooks::ShowLoginPanel);
      UIManager::ShowPanel<TipPanel>(Define::UILayer::Top, {Global::LanguageText(55)});
      break;
    case Define::LoginType::BackToLogin:
      AddComponent<UIManager>();
      Hooks::Call(Hooks::ShowLoginPanel);
      break;
  }
  Singleton<ServerTime>::Instance();
  Hooks::Call(Hooks::TouchDeviceBridge);
}
