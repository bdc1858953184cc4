#pragma once
// The game scene with the tutorial overlay installed, and a player who taps only what the
// overlay shows: the lit control's centre, or the dialog box.
#include <gtest/gtest.h>

#include <string>

#include "../hud/hud_fixture.h"
#include "player/records/player_data.h"
#include "screens/guide/guide.h"
#include "screens/guide/guide_hooks.h"
#include "screens/guide/guide_panel.h"

namespace guidetest {

inline constexpr const char* kOverlay = "Canvas/Top/GuidePanel";

class GuideWalk : public hudtest::Hud {
 protected:
  void SetUp() override {
    Hud::SetUp();
    if (HasFatalFailure()) return;
    InstallGuideHooks();
  }
  void TearDown() override {
    Hooks::ShowGuidePanel = nullptr;
    Hud::TearDown();
  }
  // The overlay when it is shown.
  GuidePanel* Overlay() {
    engine::Node* root = UIManager::Current ? UIManager::Current->LayerRoot(Define::UILayer::Top) : nullptr;
    engine::Node* n = root ? root->FindChild("GuidePanel") : nullptr;
    return n && n->ActiveInHierarchy() ? n->GetComponent<GuidePanel>() : nullptr;
  }
  // The control the spotlight lights now, read from the overlay.
  engine::Node* Lit() {
    GuidePanel* p = Overlay();
    return p && p->spotlight && p->permeate ? p->permeate->target.Get() : nullptr;
  }
  std::string LitName() {
    engine::Node* n = Lit();
    return n ? n->Name() : "<nothing lit>";
  }
  // The overlay shows a dialog (no spotlight).
  bool DialogShown() {
    GuidePanel* p = Overlay();
    return p && !p->spotlight && p->dialogButton && p->dialogButton->ActiveInHierarchy();
  }
  std::string DialogText() { return Drive().TextOf(std::string(kOverlay) + "/DialogButton/Text"); }
  // Taps the lit control's centre through the real event system and lets its action run
  // (a press effect runs it 0.3 s later).
  void TapLit() {
    engine::Node* lit = Lit();
    ASSERT_NE(lit, nullptr) << "no spotlight at step " << PlayerData::GuideStep;
    Drive().ClickAt(Drive().ScreenPointOf(*lit));
    Frames(40);
  }
  void TapDialog() {
    ASSERT_TRUE(DialogShown()) << "no dialog at step " << PlayerData::GuideStep;
    ASSERT_NO_FATAL_FAILURE(Tap(std::string(kOverlay) + "/DialogButton"));
    Frames(4);
  }
  // Logs in with the step on the server and enters the game scene.
  void EnterAtStep(int step) {
    ASSERT_NO_FATAL_FAILURE(RegisterAndLogin());
    Sql("UPDATE accounts SET guide_step = " + std::to_string(step) + " WHERE id = " + std::to_string(AccountId(account)));
    ASSERT_NO_FATAL_FAILURE(Relogin());
    ASSERT_NO_FATAL_FAILURE(EnterScene());
  }
  // One of the account's tutorial columns as the server stores it.
  int Stored(const char* column) {
    const int64_t id = AccountId(account);  // outside the read: the store's lock is not reentrant
    return static_cast<int>(game->GetStore().Read([&](sqlite3* db) {
      devserver::Statement s(db, std::string("SELECT ") + column + " FROM accounts WHERE id = ?");
      s.Bind(1, id);
      return s.Step() ? s.Int(0) : int64_t{-1};
    }));
  }
  // Runs until the local step is `step` and every request is answered.
  bool UntilStep(int step, double seconds = 30) {
    return RunUntil([step] { return PlayerData::GuideStep == step && Idle(); }, seconds);
  }
};

}  // namespace guidetest
