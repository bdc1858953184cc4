/*
 * A button that plays a sound, squashes on press and can delay its action. Awake routes the base
 * button's click to OnButtonClick, which either runs the stored action at once or locks the button
 * and runs it after kLockSeconds. Update counts the same span from the click and unlocks the
 * button, while the pointer overrides call the base class first and then the handlers set in
 * Start.
 */
#include "framework/ui/button_effect.h"

#include "engine/time/clock.h"
#include "engine/tween/tween.h"
#include "engine/tween/node_tweens.h"
#include "framework/core/define.h"
#include "framework/core/hooks.h"


void ButtonEffect::AddListener(std::function<void()> action, bool showButtonEffect) {
  // Holds a single action: a second call replaces the first.
  buttonAction = std::move(action);
  isShowButtonEffect = showButtonEffect;
  if (GetNode()) GetNode()->SetLocalRotation(0);
}

void ButtonEffect::Click() {
  if (buttonAction) buttonAction();
}

void ButtonEffect::OnButtonClick() {
  isClick = true;
  // Before the content update has made the sound service there is no sound; the action runs anyway.
  Hooks::Call(Hooks::PlaySound, std::string(Define::Sound::Button));
  if (isShowButtonEffect) {
    button->SetInteractable(false);
    Invoke("Click", kLockSeconds, [this] { Click(); });
  } else {
    Click();
  }
}

void ButtonEffect::OnDown() {
  if (!isShowButtonEffect || !GetNode()) return;
  engine::Node* n = GetNode();
  // Ends a running animation first, so quick presses do not stack sequences on one node; the new
  // one lasts 0.1 + 0.1 + 0.05 + 0.05 = 0.3 seconds and ends at scale 1.
  engine::tween::Kill(n);
  engine::tween::NewSequence()
      .Append(engine::tween::DOScale(n, engine::Vec3{1.1f, 0.9f, 1}, 0.1f))
      .Append(engine::tween::DOScale(n, engine::Vec3{0.9f, 1.1f, 1}, 0.1f))
      .Append(engine::tween::DOScale(n, engine::Vec3{0.95f, 1.05f, 1}, 0.05f))
      .Append(engine::tween::DOScale(n, engine::Vec3{1, 1, 1}, 0.05f))
      .SetTarget(n);
}

void ButtonEffect::OnPointerDown(engine::ui::PointerEventData& e) {
  Button::OnPointerDown(e);
  if (onDown) onDown();
}

void ButtonEffect::OnPointerUp(engine::ui::PointerEventData& e) {
  Button::OnPointerUp(e);
  if (onUp) onUp();
}

void ButtonEffect::OnPointerExit(engine::ui::PointerEventData& e) {
  Button::OnPointerExit(e);
  if (onExit) onExit();
}

void ButtonEffect::Awake() {
  Button::Awake();
  button = this;
  onClick.AddListener([this] { OnButtonClick(); });
}

void ButtonEffect::Start() {
  Button::Start();
  engine::ui::ColorBlock white;
  // The same white in every state, without a fade, keeps state changes from tinting the button,
  // even while it is locked.
  white.normal = white.highlighted = white.pressed = white.selected = white.disabled = engine::Color::White();
  white.color_multiplier = 1;
  white.fade_duration = 0;
  SetColors(white);
  onDown = [this] { OnDown(); };
  onUp = [this] { OnUp(); };
  onExit = [this] { OnUp(); };
}

void ButtonEffect::OnEnable() {
  Button::OnEnable();
  // A button disabled during its lock becomes clickable again as soon as it is enabled.
  SetInteractable(true);
}

void ButtonEffect::Update() {
  Button::Update();
  if (!isClick) return;
  gapTime += engine::Time::DeltaTime();
  // Unlocks in the first frame whose summed time exceeds kLockSeconds, and resets the sum for the
  // next click.
  if (gapTime > kLockSeconds) {
    gapTime = 0;
    SetInteractable(true);
    isClick = false;
  }
}

void ButtonEffect::OnDisable() {
  Button::OnDisable();
  if (GetNode()) engine::tween::Kill(GetNode());
}

void ButtonEffect::OnDestroy() {
  Button::OnDestroy();
  if (GetNode()) engine::tween::Kill(GetNode());
  onDown = nullptr;
  onUp = nullptr;
  onExit = nullptr;
}
