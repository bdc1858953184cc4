/*
 * Takes an account and password, sends them through PlayerSystem and leaves the start scene once
 * the player's data is there. OnShow fills the fields from SavedAccount, and OnLoginClick checks
 * them before sending. The answers come back as two events: EventLogin saves the account and
 * password, and EventPlayerInfo picks the game scene or the guide.
 */
#include "screens/login/login_panel.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/popups/tip_panel.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/login/register_panel.h"
#include "screens/login/saved_account.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "LoginPanel";

void Tip(int textId) { UIManager::ShowPanel<TipPanel>(Define::UILayer::Top, {Global::LanguageText(textId)}); }
}  // namespace

void LoginPanel::OnAwake() {
  using engine::ui::InputField;
  using engine::ui::Text;
  accountText = screenparts::Child<Text>(t, "Account/Text", kOwner);
  passwordText = screenparts::Child<Text>(t, "Password/Text", kOwner);
  accountInput = screenparts::Child<InputField>(t, "Account/AccountInput", kOwner);
  passwordInput = screenparts::Child<InputField>(t, "Password/PasswordInput", kOwner);
  screenparts::Bind(t, "LoginButton", kOwner, [this] { OnLoginClick(); });
  screenparts::Bind(t, "RegisterButton", kOwner, [this] { OnRegisterClick(); });
  screenparts::Bind(t, "ForgotButton", kOwner, [this] { OnForgotClick(); });
}

void LoginPanel::OnShow(const PanelArgs&) {
  const SavedAccount::Saved saved = SavedAccount::Read();
  // Set even when nothing is saved, in which case the account becomes empty.
  PlayerSystem::Account = saved.account;
  // The fields are filled only when both parts were found. Read leaves the password empty if the
  // credential store has none for the account, and the fields then keep their contents.
  if (!saved.account.empty() && !saved.password.empty()) {
    if (accountInput) accountInput->SetText(saved.account);
    if (passwordInput) passwordInput->SetText(saved.password);
  }
  if (accountText) accountText->SetText(Global::LanguageText(76));
  if (passwordText) passwordText->SetText(Global::LanguageText(77));
}

void LoginPanel::OnLoginClick() {
  const std::string account = accountInput ? accountInput->GetText() : std::string();
  const std::string password = passwordInput ? passwordInput->GetText() : std::string();
  // One tip at a time, the account first: with both fields empty only text 81 appears. A field
  // missing from the template reads as empty and so ends in a tip too.
  if (account.empty()) {
    Tip(81);
  } else if (password.empty()) {
    Tip(82);
  } else {
    PlayerSystem::SendLogin(account, password);
  }
}

void LoginPanel::OnRegisterClick() {
  UIManager::ClosePanel<LoginPanel>(Define::UILayer::UI);
  UIManager::ShowPanel<RegisterPanel>();
}

// Nothing on the device can reset a password: the screen stays, with a tip saying so, rather
// than closing onto an empty start scene.
void LoginPanel::OnForgotClick() { Tip(kForgotText); }

// Both subscriptions are owned by this panel and must be matched in OnUnregEvent, as the lambdas
// hold a plain this.
void LoginPanel::OnRegEvent() {
  PlayerSystem::EventLogin.Subscribe(this, [this] { PlayerSystem_EventLogin(); });
  PlayerSystem::EventPlayerInfo.Subscribe(this, [this] { PlayerSystem_EventPlayerInfo(); });
}

void LoginPanel::OnUnregEvent() {
  PlayerSystem::EventLogin.UnsubscribeOwner(this);
  PlayerSystem::EventPlayerInfo.UnsubscribeOwner(this);
}

void LoginPanel::PlayerSystem_EventLogin() {
  const std::string account = accountInput ? accountInput->GetText() : std::string();
  const std::string password = passwordInput ? passwordInput->GetText() : std::string();
  SavedAccount::Write(account, password);
  // The attack log compares this name with both sides of an entry to tell attacks made from
  // attacks suffered.
  PlayerSystem::Account = account;
}

void LoginPanel::PlayerSystem_EventPlayerInfo() {
  // A guide step of 0 opens the guide through a hook, without loading the game scene from here;
  // any other step goes straight to the game.
  if (PlayerData::GuideStep != 0) {
    engine::LoadScene(Define::Scene::Game);
  } else {
    Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  }
}
