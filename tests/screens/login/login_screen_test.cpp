// The login and registration screens of the real start scene against the local game server:
// typed through the test driver, answered by the server, remembered on the device.
#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/storage/credentials.h"
#include "engine/storage/preferences.h"
#include "engine/ui/widgets.h"
#include "framework/popups/tip_panel.h"
#include "screens/login/login_hooks.h"
#include "screens/login/login_panel.h"
#include "screens/login/register_panel.h"
#include "screens/login/saved_account.h"
#include "screens/shop/setup_panel.h"
#include "support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLogin = "Canvas/UI/LoginPanel";
constexpr const char* kRegister = "Canvas/UI/RegisterPanel";
constexpr const char* kPassword = "Zq-7secret-Pw";

std::string P(const char* panel, const char* child) { return std::string(panel) + "/" + child; }

class LoginScreen : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    InstallLoginHooks();
    Hooks::ShowGuidePanel = [this](Define::GuideType) { ++guides; };
    ASSERT_NO_FATAL_FAILURE(LoadStartScene(Define::LoginType::BackToLogin));
    ASSERT_TRUE(Drive().WaitFor(kLogin, 5)) << "the start scene's entry did not open the login screen";
  }

  // Steps past the buttons' 0.3 s press effect.
  void Settle() { Frames(30); }
  void Press(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(Tap(path));
    Settle();
  }
  void Fill(const std::string& path, const std::string& text) {
    auto* field = Drive().Find(path) ? Drive().Find(path)->GetComponent<engine::ui::InputField>() : nullptr;
    ASSERT_NE(field, nullptr) << path;
    field->SetText("");
    ASSERT_NO_FATAL_FAILURE(TypeInto(path, text));
    ASSERT_EQ(field->GetText(), text) << path;
  }
  std::string Tip() {
    engine::Node* n = Drive().Find("Canvas/Top/TipPanel");
    return n ? Drive().TextOf("Canvas/Top/TipPanel/Frame/Text") : std::string();
  }
  bool Active(const char* path) { return Drive().Find(path) != nullptr; }

  // Everything under the data folder and the log, as bytes: no password may be in any of it.
  void ExpectPasswordNowhereOnDisk(const std::string& password) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(screentest::ReadFile(entry.path()).find(password), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 1);
    const std::string log = screentest::ReadFile(logFile);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find(password), std::string::npos) << "the password is in the log";
  }

  // The login screen and the start scene's loading bar both answer the player information.
  int guides = 0;
};

TEST_F(LoginScreen, RegistersLogsInOutAndInAgainRememberingTheAccount) {
  // A first start: nothing stored, both inputs empty.
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), "");
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Password/PasswordInput")), "");
  EXPECT_EQ(PlayerSystem::Account, "");
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/Text")), "账号");
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Password/Text")), "密码");
  EXPECT_FALSE(SavePng("login").empty());

  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "RegisterButton")));
  ASSERT_TRUE(Active(kRegister));
  EXPECT_FALSE(Active(kLogin));
  EXPECT_EQ(Drive().TextOf(P(kRegister, "ConfirmPassword/Text")), "确认密码");
  const std::string name = FreshAccount();
  ASSERT_NO_FATAL_FAILURE(Fill(P(kRegister, "Account/AccountInput"), name));
  ASSERT_NO_FATAL_FAILURE(Fill(P(kRegister, "Password/PasswordInput"), kPassword));
  ASSERT_NO_FATAL_FAILURE(Fill(P(kRegister, "ConfirmPassword/ConfirmPasswordInput"), "Zq-7secret-Pv"));
  // The password shows as stars.
  EXPECT_EQ(Drive().TextOf(P(kRegister, "Password/PasswordInput/Text")), std::string(13, '*'));
  EXPECT_FALSE(SavePng("register").empty());
  ASSERT_NO_FATAL_FAILURE(Press(P(kRegister, "ConfirmButton")));
  EXPECT_EQ(Tip(), "两次输入的密码不一致");
  EXPECT_EQ(Received(ProtoID::C2SRegister), 0);

  ASSERT_NO_FATAL_FAILURE(Fill(P(kRegister, "ConfirmPassword/ConfirmPasswordInput"), kPassword));
  ASSERT_NO_FATAL_FAILURE(Press(P(kRegister, "ConfirmButton")));
  ASSERT_TRUE(RunUntilIdle());
  Settle();
  EXPECT_EQ(Received(ProtoID::C2SRegister), 1);
  // Back on the login screen with both filled in from what was stored.
  ASSERT_TRUE(Active(kLogin));
  EXPECT_FALSE(Active(kRegister));
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), name);
  auto* pw = Drive().Find(P(kLogin, "Password/PasswordInput"))->GetComponent<engine::ui::InputField>();
  EXPECT_EQ(pw->GetText(), kPassword);
  EXPECT_EQ(engine::storage::Preferences::Device().GetString("account"), name);
  EXPECT_EQ(engine::storage::Credentials().Lookup(name).value_or(""), kPassword);

  // The tutorial is still to come for a new account: its introduction opens, no game scene.
  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "LoginButton")));
  ASSERT_TRUE(RunUntil([&] { return guides >= 1 && Idle(); }));
  EXPECT_EQ(PlayerSystem::Account, name);
  EXPECT_EQ(Received(ProtoID::C2SLogin), 1);

  // Past the tutorial, the next login goes on to the game scene; log out from its settings.
  Sql("UPDATE accounts SET guide_step = 16 WHERE name = '" + name + "'");
  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "LoginButton")));
  ASSERT_TRUE(RunUntil([] { return engine::Engine::Current().Scenes().ActiveIndex() == Define::Scene::Game; }));
  ASSERT_TRUE(RunUntil([] { return UIManager::Current != nullptr; }));
  ASSERT_NE(UIManager::ShowPanel<SetupPanel>(), nullptr);
  Frames(2);
  ASSERT_NO_FATAL_FAILURE(Press("Canvas/UI/SetupPanel/LogoutButton"));
  ASSERT_TRUE(Drive().WaitFor(kLogin, 5));
  EXPECT_EQ(Global::LoginType, Define::LoginType::BackToLogin);
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), name);
  pw = Drive().Find(P(kLogin, "Password/PasswordInput"))->GetComponent<engine::ui::InputField>();
  EXPECT_EQ(pw->GetText(), kPassword);

  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "LoginButton")));
  ASSERT_TRUE(RunUntil([] { return engine::Engine::Current().Scenes().ActiveIndex() == Define::Scene::Game; }));
  EXPECT_EQ(Received(ProtoID::C2SLogin), 3);
  EXPECT_EQ(PlayerData::GuideStep, 16);

  // On disk: the account in the preferences file, the password in no file and not in the log.
  engine::storage::Preferences::Device().Save();
  const std::string prefs = screentest::ReadFile(dataDir / engine::storage::Preferences::kFileName);
  EXPECT_NE(prefs.find(name), std::string::npos) << prefs;
  ExpectPasswordNowhereOnDisk(kPassword);

  // A new process finds the account and the password again.
  ASSERT_NO_FATAL_FAILURE(RestartClient());
  InstallLoginHooks();
  ASSERT_NO_FATAL_FAILURE(LoadStartScene(Define::LoginType::BackToLogin));
  ASSERT_TRUE(Drive().WaitFor(kLogin, 5));
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), name);
  EXPECT_EQ(PlayerSystem::Account, name);
}

// Local checks: one tip each, nothing sent.
TEST_F(LoginScreen, EmptyFieldsShowTheirTipAndSendNothing) {
  struct Case {
    const char* panel;
    std::string account, password, confirm;
    const char* tip;
  };
  const Case cases[] = {
      {kLogin, "", "", "", "请输入账号"},
      {kLogin, "", "pw", "", "请输入账号"},
      {kLogin, "someone", "", "", "请输入密码"},
      {kRegister, "", "pw", "pw", "请输入账号"},
      {kRegister, "someone", "", "", "请输入密码"},
      {kRegister, "someone", "pw", "", "两次输入的密码不一致"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.panel) + " '" + c.account + "' '" + c.password + "' '" + c.confirm + "'");
    const bool reg = c.panel == kRegister;
    if (reg && !Active(kRegister)) {
      ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "RegisterButton")));
    }
    auto set = [&](const std::string& path, const std::string& text) {
      Drive().Find(path)->GetComponent<engine::ui::InputField>()->SetText(text);
    };
    set(P(c.panel, "Account/AccountInput"), c.account);
    set(P(c.panel, "Password/PasswordInput"), c.password);
    if (reg) set(P(c.panel, "ConfirmPassword/ConfirmPasswordInput"), c.confirm);
    ASSERT_NO_FATAL_FAILURE(Press(P(c.panel, reg ? "ConfirmButton" : "LoginButton")));
    EXPECT_EQ(Tip(), c.tip);
    Frames(200);  // the tip goes
  }
  RunUntilIdle();
  EXPECT_EQ(Received(ProtoID::C2SLogin), 0);
  EXPECT_EQ(Received(ProtoID::C2SRegister), 0);
}

TEST_F(LoginScreen, ARefusedLoginKeepsWhatWasStoredAndAnotherAccountReplacesIt) {
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin("alice-" + FreshAccount(), "alice-pw-1"));
  const std::string alice = account;
  ASSERT_NO_FATAL_FAILURE(RegisterAndLogin("bob-" + FreshAccount(), "bob-pw-2"));
  const std::string bob = account;
  SavedAccount::Write(alice, "alice-pw-1");
  ASSERT_NO_FATAL_FAILURE(LoadStartScene(Define::LoginType::BackToLogin));
  ASSERT_TRUE(Drive().WaitFor(kLogin, 5));
  ASSERT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), alice);
  guides = 0;

  // Bob with a wrong password: the server's refusal tip, nothing stored changes.
  ASSERT_NO_FATAL_FAILURE(Fill(P(kLogin, "Account/AccountInput"), bob));
  ASSERT_NO_FATAL_FAILURE(Fill(P(kLogin, "Password/PasswordInput"), "wrong"));
  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "LoginButton")));
  ASSERT_TRUE(RunUntilIdle());
  Frames(2);
  EXPECT_EQ(Tip(), "账号或密码错误");
  EXPECT_EQ(engine::storage::Preferences::Device().GetString("account"), alice);
  EXPECT_EQ(engine::storage::Credentials().Lookup(alice).value_or(""), "alice-pw-1");
  EXPECT_FALSE(engine::storage::Credentials().Lookup(bob).has_value());
  EXPECT_EQ(guides, 0);

  // Bob rightly: he replaces Alice, whose password leaves the store.
  ASSERT_NO_FATAL_FAILURE(Fill(P(kLogin, "Password/PasswordInput"), "bob-pw-2"));
  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "LoginButton")));
  ASSERT_TRUE(RunUntil([&] { return guides >= 1 && Idle(); }));
  EXPECT_EQ(engine::storage::Preferences::Device().GetString("account"), bob);
  EXPECT_EQ(engine::storage::Credentials().Lookup(bob).value_or(""), "bob-pw-2");
  EXPECT_FALSE(engine::storage::Credentials().Lookup(alice).has_value());
  EXPECT_EQ(PlayerSystem::Account, bob);
}

// No password reset exists on the device: the screen stays with a tip instead of closing onto an
// empty start scene; the same from the registration screen.
TEST_F(LoginScreen, ForgotLeavesTheScreenOpenWithATip) {
  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "ForgotButton")));
  EXPECT_TRUE(Active(kLogin));
  EXPECT_EQ(Tip(), "密码无法在本机找回，请联系客服重置");
  Frames(200);
  ASSERT_NO_FATAL_FAILURE(Press(P(kLogin, "RegisterButton")));
  ASSERT_NO_FATAL_FAILURE(Press(P(kRegister, "ForgotButton")));
  EXPECT_TRUE(Active(kRegister));
  EXPECT_EQ(Tip(), "密码无法在本机找回，请联系客服重置");
  // The register tab does nothing; the login tab goes back.
  ASSERT_NO_FATAL_FAILURE(Press(P(kRegister, "RegisterButton")));
  EXPECT_TRUE(Active(kRegister));
  ASSERT_NO_FATAL_FAILURE(Press(P(kRegister, "LoginButton")));
  EXPECT_TRUE(Active(kLogin));
  EXPECT_FALSE(Active(kRegister));
}

}  // namespace

namespace {

// After the server declared the session invalid, the start scene opens the login screen with the
// stored account and the notice's tip; typing edits the filled-in account like any text.
TEST_F(LoginScreen, AnInvalidSessionReturnsToTheFilledInLoginScreenWithItsTip) {
  SavedAccount::Write("returning", "pw-returning-9");
  ASSERT_NO_FATAL_FAILURE(LoadStartScene(Define::LoginType::RepetitionLogin));
  ASSERT_TRUE(Drive().WaitFor(kLogin, 5));
  EXPECT_EQ(Tip(), "账号已在其他设备登录，请重新登录");
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), "returning");
  EXPECT_FALSE(SavePng("login_invalid_session").empty());

  ASSERT_NO_FATAL_FAILURE(Tap(P(kLogin, "Account/AccountInput")));
  Drive().Key(SDLK_BACKSPACE);
  Drive().Type("G");
  Frames(2);
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), "returninG");
}

}  // namespace

namespace {

// In a window the keys come as the system's keyboard events, through the engine's event poll:
// the same field takes them as it takes the driver's typing.
TEST_F(LoginScreen, SystemKeyboardEventsReachTheFocusedField) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  ASSERT_NO_FATAL_FAILURE(Tap(P(kLogin, "Password/PasswordInput")));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "密码ab");
  ASSERT_EQ(SDL_PushEvent(&text), 1) << SDL_GetError();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
  Frames(2);
  auto* field = Drive().Find(P(kLogin, "Password/PasswordInput"))->GetComponent<engine::ui::InputField>();
  EXPECT_EQ(field->GetText(), "密码a");
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Password/PasswordInput/Text")), "***");
  // The other field was not focused and got nothing.
  EXPECT_EQ(Drive().TextOf(P(kLogin, "Account/AccountInput")), "");
}

}  // namespace
