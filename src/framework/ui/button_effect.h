#pragma once
// The game's button: a click sound, an optional squash-and-stretch press with the action run
// 0.3 s after the click, and a 0.3 s lock after every click.
#include <functional>

#include "engine/ui/selectable.h"

class ButtonEffect : public engine::Cloneable<ButtonEffect, engine::ui::Button> {
 public:
  using VoidDelegate = std::function<void()>;

  ButtonEffect() = default;
  // A copy keeps the authored switch only; callbacks belong to the original.
  ButtonEffect(const ButtonEffect& o) : Cloneable(o), isShowButtonEffect(o.isShowButtonEffect) {}

  VoidDelegate onDown, onUp, onExit;
  std::function<void()> buttonAction;
  engine::ui::Button* button = nullptr;
  bool isClick = false;
  float gapTime = 0;
  bool isShowButtonEffect = false;
  bool isDown = false, isPlayButtonScale = false, isCanPlayButtonScale = false;

  // Binds the action (replacing an earlier one) and the effect switch; screens call it once.
  void AddListener(std::function<void()> action, bool showButtonEffect);
  // Runs the bound action, if any.
  void Click();
  void OnButtonClick();
  void OnDown();
  void OnUp() {}

  static constexpr float kLockSeconds = 0.3f;

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
};
