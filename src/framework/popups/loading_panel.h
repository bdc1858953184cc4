#pragma once
// The start scene's loading bar: progress of the content update and the UI preload; opens the
// login screen once the preload completes.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

class LoadingPanel : public UIPanelBehaviour {
 public:
  static inline LoadingPanel* Instance = nullptr;

  engine::ui::Slider* sliderBar = nullptr;
  engine::ui::Text* percent = nullptr;

  // `value` 0..1; `type` 1 marks the end of the UI preload.
  void SetSliderBar(float value, int type);
  void ShowLogin();

  void OnAwake() override;
  engine::Routine OnStart() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;
  void OnBeginDestroy() override;

  static constexpr double kLoginDelay = 0.5;

 private:
  void OnPlayerInfo();
};
