/*
 * A pooled label stays blank for 0.2 s after Init, then shows its count and fades. ShowAddItem
 * sets isShowAddItem, which lets OnUpdate lower alpha frame by frame; at zero, isRestore tells the
 * pool to take the label back.
 */
#include "battle/yield/add_item.h"

#include <string>

#include "engine/render/color.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"

namespace {
constexpr double kShowDelay = 0.2;  // seconds hidden before the text shows
constexpr float kFadeStep = 3;      // alpha per frame, out of 255
}  // namespace

void AddItem::OnAwake() {
  text = t ? t->GetComponent<engine::ui::Text>() : nullptr;
  outline = t ? t->GetComponent<engine::ui::Outline>() : nullptr;
}

void AddItem::Init(int count) {
  addCount = count;
  if (text) text->SetText("");
  isShowAddItem = false;
  isRestore = false;
  // A pooled label may still have its previous show pending.
  CancelInvoke("ShowAddItem");
  Invoke("ShowAddItem", kShowDelay, [this] { ShowAddItem(); });
}

void AddItem::ShowAddItem() {
  if (text) text->SetText("+" + Global::NumDispose(std::to_string(addCount)));
  isShowAddItem = true;
  alpha = 255;
  Paint();
}

void AddItem::OnUpdate() {
  if (!isShowAddItem) return;
  // Counted in frames, not seconds: 255 / 3 makes 85 updates from opaque to transparent, so the
  // duration follows the frame rate.
  alpha -= kFadeStep;
  Paint();
  if (alpha <= 0) {
    isShowAddItem = false;
    isRestore = true;
  }
}

void AddItem::Paint() {
  const float a = alpha <= 0 ? 0 : (alpha >= 255 ? 1 : alpha / 255);
  if (text) text->SetColor(engine::Color{0, 1, 0, a});
  if (outline) outline->SetEffectColor(engine::Color{0, 0, 0, a});
}
