/*
 * Declares the panel that turns three typed fields into a register request and hands over to the
 * login screen when it succeeds.
 */
#pragma once
// The registration screen of the start scene: account, password and its confirmation.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class InputField;
class Text;
}  // namespace engine::ui

class RegisterPanel : public UIPanelBehaviour {
 public:
  // OnAwake fills these pointers; one stays null if the template lacks the child, so every use
  // tests it first.
  engine::ui::Text* accountText = nullptr;
  engine::ui::Text* passwordText = nullptr;
  engine::ui::Text* confirmPasswordText = nullptr;
  engine::ui::InputField* accountInput = nullptr;
  engine::ui::InputField* passwordInput = nullptr;
  engine::ui::InputField* confirmPasswordInput = nullptr;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void OnConfirmClick();
  void OnLoginClick();
  void OnRegisterClick();
  void OnForgotClick();

  void PlayerSystem_EventRegister();
};
