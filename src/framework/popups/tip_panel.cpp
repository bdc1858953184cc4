/*
 * Shows a short message that rises and fades by itself. Show resets the alpha, the clock and the
 * close flag and restarts the rise; OnUpdate then counts time, lowers the alpha and closes the
 * panel once nothing is visible. Calling Show again mid-fade starts the toast over.
 */
#include "framework/popups/tip_panel.h"

#include "engine/log/log.h"
#include "engine/time/clock.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "framework/ui/ui_manager.h"

void TipPanel::OnAwake() {
  engine::Node* f = t->Find("Frame");
  if (!f) {
    engine::log::Error("TipPanel: no Frame");
    return;
  }
  frame = f->GetComponent<engine::ui::Image>();
  frameRectTransform = engine::ui::RectTransform::Of(f);
  if (engine::Node* tx = f->Find("Text")) text = tx->GetComponent<engine::ui::Text>();
}

void TipPanel::OnShow(const PanelArgs& args) { Show(PanelArgText(args, 0)); }

void TipPanel::Show(const std::string& msg) {
  isClosePanel = false;
  alpha = 255;
  time = 0;
  node().SetActive(true);
  if (text) {
    text->SetText(msg);
    text->node().SetLocalPosition({0, 0, 0});
    text->node().SetLocalScale(engine::Vec3::One());
  }
  if (!frame) return;
  engine::Node* f = &frame->node();
  f->SetLocalPosition({0, 0, 0});
  f->SetLocalScale(engine::Vec3::One());
  // The earlier tween must go first, or two moves would pull the same frame when a message arrives
  // during the rise.
  tweenFrameMove.Kill();
  tweenFrameMove = engine::tween::DOLocalMoveY(f, kRise, kRiseSeconds);
}

void TipPanel::OnUpdate() {
  time += engine::Time::DeltaTime();
  // The step is per frame: 255 in steps of 3 takes 85 frames, about 2.8 s at 30 frames per second.
  if (time > kOpaqueSeconds) alpha -= kFadeStep;
  const float opacity = alpha / 255.0f;
  if (text) text->SetAlpha(opacity < 0 ? 0 : opacity);
  if (frame) frame->SetAlpha(opacity < 0 ? 0 : opacity);
  const float shown = text ? text->Alpha() : (opacity < 0 ? 0 : opacity);
  if (shown <= 0 && !isClosePanel) {
    // Alpha keeps falling below zero afterwards; the flag limits the close to once per showing.
    isClosePanel = true;
    UIManager::ClosePanel<TipPanel>(Define::UILayer::Top);
  }
}
