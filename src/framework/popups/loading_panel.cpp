#include "framework/popups/loading_panel.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/content/asset_loader.h"
#include "framework/core/hooks.h"
#include "player/player_system.h"

void LoadingPanel::OnAwake() {
  Instance = this;
  // The content loader moves the bar through this while the bar exists.
  AssetLoader::LoadingBar = [this](float value, int type) { SetSliderBar(value, type); };
  engine::Node* bar = t->Find("Loading");
  sliderBar = bar ? bar->GetComponent<engine::ui::Slider>() : nullptr;
  engine::Node* pct = t->Find("Percent");
  percent = pct ? pct->GetComponent<engine::ui::Text>() : nullptr;
  if (!sliderBar || !percent) engine::log::Error("LoadingPanel: no Loading slider or Percent text");
}

void LoadingPanel::OnRegEvent() {
  // The login itself needs nothing of the bar; the player information that follows does.
  PlayerSystem::EventLogin.Subscribe(static_cast<engine::Component*>(this), [] {});
  PlayerSystem::EventPlayerInfo.Subscribe(static_cast<engine::Component*>(this), [this] { OnPlayerInfo(); });
}

void LoadingPanel::OnUnregEvent() {
  PlayerSystem::EventLogin.UnsubscribeOwner(static_cast<engine::Component*>(this));
  PlayerSystem::EventPlayerInfo.UnsubscribeOwner(static_cast<engine::Component*>(this));
}

void LoadingPanel::OnBeginDestroy() {
  if (Instance != this) return;
  Instance = nullptr;
  AssetLoader::LoadingBar = nullptr;
}

engine::Routine LoadingPanel::OnStart() {
  // Only the first start of the process shows the bar; a return to the start scene does not.
  if (sliderBar) sliderBar->node().SetActive(!PlayerSystem::IsLoadAssetBundles);
  co_return;
}

void LoadingPanel::SetSliderBar(float value, int type) {
  // A broken fraction must not reach the integer conversion below.
  if (std::isnan(value)) value = 0;
  if (sliderBar) sliderBar->SetValue(value);
  const float shown = value < 0 ? 0 : (value > 1 ? 1 : value);
  if (percent) percent->SetText(std::to_string(static_cast<int>(shown * 100)) + "%");
  if (value >= 1 && type == 1) {
    if (percent) percent->SetText("100%");
    Invoke("ShowLogin", kLoginDelay, [this] { ShowLogin(); });
  }
}

void LoadingPanel::ShowLogin() {
  if (percent) percent->SetText("");
  if (sliderBar) sliderBar->node().SetActive(false);
  Hooks::Call(Hooks::ShowLoginPanel);
}

void LoadingPanel::OnPlayerInfo() {
  if (PlayerData::GuideStep != 0) {
    engine::LoadScene(Define::Scene::Game);
  } else {
    Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  }
}
