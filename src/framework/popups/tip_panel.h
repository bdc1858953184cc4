#pragma once
// The toast: one text that rises, fades after a second and closes itself.
#include <string>

#include "engine/tween/tween.h"
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
class RectTransform;
}  // namespace engine::ui

class TipPanel : public UIPanelBehaviour {
 public:
  using UIPanelBehaviour::Show;

  engine::ui::Image* frame = nullptr;
  engine::ui::RectTransform* frameRectTransform = nullptr;
  engine::ui::Text* text = nullptr;
  float alpha = 255;
  float time = 0;
  engine::tween::Tween tweenFrameMove;
  bool isClosePanel = false;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnUpdate() override;
  void Show(const std::string& msg);

  static constexpr float kRise = 200;
  static constexpr float kRiseSeconds = 2;
  static constexpr float kOpaqueSeconds = 1;
  static constexpr float kFadeStep = 3;  // per frame, out of 255
};
