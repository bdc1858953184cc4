#pragma once
// The login screen of the start scene: account and password, log in, register, forgotten password.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class InputField;
class Text;
}  // namespace engine::ui

class LoginPanel : public UIPanelBehaviour {
 public:
  engine::ui::Text* accountText = nullptr;
  engine::ui::Text* passwordText = nullptr;
  engine::ui::InputField* accountInput = nullptr;
  engine::ui::InputField* passwordInput = nullptr;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void OnLoginClick();
  void OnRegisterClick();
  void OnForgotClick();

  void PlayerSystem_EventLogin();
  void PlayerSystem_EventPlayerInfo();

  // The tip a forgotten password shows: there is no reset on the device.
  static constexpr int kForgotText = 201;
};
