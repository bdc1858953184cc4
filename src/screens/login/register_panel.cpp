/*
 * Collects a new account with its password typed twice, and sends it once the fields pass the
 * checks in OnConfirmClick. On EventRegister the account is saved and the login screen takes over,
 * filled from what was saved. The way back through the login button saves nothing.
 */
#include "screens/login/register_panel.h"

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/popups/tip_panel.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/login/login_panel.h"
#include "screens/login/saved_account.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "RegisterPanel";

void Tip(int textId) { UIManager::ShowPanel<TipPanel>(Define::UILayer::Top, {Global::LanguageText(textId)}); }
// A missing field counts as an empty one, so OnConfirmClick answers with a tip instead of reading
// through null.
std::string TextOf(const engine::ui::InputField* f) { return f ? f->GetText() : std::string(); }
}  // namespace

void RegisterPanel::OnAwake() {
  using engine::ui::InputField;
  using engine::ui::Text;
  accountText = screenparts::Child<Text>(t, "Account/Text", kOwner);
  passwordText = screenparts::Child<Text>(t, "Password/Text", kOwner);
  confirmPasswordText = screenparts::Child<Text>(t, "ConfirmPassword/Text", kOwner);
  accountInput = screenparts::Child<InputField>(t, "Account/AccountInput", kOwner);
  passwordInput = screenparts::Child<InputField>(t, "Password/PasswordInput", kOwner);
  confirmPasswordInput = screenparts::Child<InputField>(t, "ConfirmPassword/ConfirmPasswordInput", kOwner);
  screenparts::Bind(t, "ConfirmButton", kOwner, [this] { OnConfirmClick(); });
  screenparts::Bind(t, "LoginButton", kOwner, [this] { OnLoginClick(); });
  screenparts::Bind(t, "RegisterButton", kOwner, [this] { OnRegisterClick(); });
  screenparts::Bind(t, "ForgotButton", kOwner, [this] { OnForgotClick(); });
}

// Only the labels are written; the input fields are left as they are.
void RegisterPanel::OnShow(const PanelArgs&) {
  if (accountText) accountText->SetText(Global::LanguageText(76));
  if (passwordText) passwordText->SetText(Global::LanguageText(77));
  if (confirmPasswordText) confirmPasswordText->SetText(Global::LanguageText(80));
}

void RegisterPanel::OnConfirmClick() {
  const std::string account = TextOf(accountInput);
  const std::string password = TextOf(passwordInput);
  const std::string confirm = TextOf(confirmPasswordInput);
  if (account.empty()) {
    Tip(81);
  } else if (password.empty()) {
    // An empty confirmation has no tip of its own: the password is known to be filled at this
    // point, so the two differ and text 83 appears. The comparison is exact, including case and
    // blanks.
    Tip(82);
  } else if (confirm != password) {
    Tip(83);
  } else {
    PlayerSystem::SendRegister(account, password);
  }
}

void RegisterPanel::OnLoginClick() {
  UIManager::ClosePanel<RegisterPanel>(Define::UILayer::UI);
  UIManager::ShowPanel<LoginPanel>();
}

void RegisterPanel::OnRegisterClick() {}

// As on the login screen: a tip, and the screen stays.
void RegisterPanel::OnForgotClick() { Tip(LoginPanel::kForgotText); }

void RegisterPanel::OnRegEvent() {
  PlayerSystem::EventRegister.Subscribe(this, [this] { PlayerSystem_EventRegister(); });
}

void RegisterPanel::OnUnregEvent() { PlayerSystem::EventRegister.UnsubscribeOwner(this); }

void RegisterPanel::PlayerSystem_EventRegister() {
  // Must come before the login screen is shown, because LoginPanel::OnShow reads SavedAccount to
  // fill its fields and to set PlayerSystem::Account. In the other order it could show the
  // previous account.
  SavedAccount::Write(TextOf(accountInput), TextOf(passwordInput));
  UIManager::ShowPanel<LoginPanel>();
  UIManager::ClosePanel<RegisterPanel>(Define::UILayer::UI);
}
