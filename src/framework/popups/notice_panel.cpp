/*
 * Asks the player to confirm leaving a battle. Waking finds the texts and wires both buttons,
 * showing sets the pause flag and fills in the wording, and either button clears the flag before
 * closing the panel. The flag is the shared PlayerSystem::IsPause, so a new way out of the panel
 * must reset it too.
 */
#include "framework/popups/notice_panel.h"

#include "battle/hubs/battle_system.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "framework/ui/button_effect.h"
#include "framework/core/global.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"

namespace {
engine::ui::Text* TextAt(engine::Node* root, const char* path) {
  engine::Node* n = root->Find(path);
  auto* tx = n ? n->GetComponent<engine::ui::Text>() : nullptr;
  if (!tx) engine::log::Error(std::string("NoticePanel: no text ") + path);
  return tx;
}

// Logs and returns when the path or its ButtonEffect is missing, so one bad name does not stop the
// rest of the wiring.
void Bind(engine::Node* root, const char* path, std::function<void()> action) {
  engine::Node* n = root->Find(path);
  auto* b = n ? n->GetComponent<ButtonEffect>() : nullptr;
  if (!b) {
    engine::log::Error(std::string("NoticePanel: no button ") + path);
    return;
  }
  b->AddListener(std::move(action), true);
}
}  // namespace

void NoticePanel::OnAwake() {
  info = TextAt(t, "Info");
  confirm = TextAt(t, "ConfirmButton/Text");
  cancel = TextAt(t, "CancelButton/Text");
  Bind(t, "ConfirmButton", [this] { OnConfirmClick(); });
  Bind(t, "CancelButton", [this] { OnCancelClick(); });
}

void NoticePanel::OnShow(const PanelArgs&) {
  PlayerSystem::IsPause = true;
  if (info) info->SetText(Global::LanguageText(73));
  if (confirm) confirm->SetText(Global::LanguageText(74));
  if (cancel) cancel->SetText(Global::LanguageText(75));
}

void NoticePanel::OnConfirmClick() {
  PlayerSystem::IsPause = false;
  // Only a PVP battle takes the PVP door; any other battle value goes through QuitBattle.
  PlayerSystem::OnCloseDoor(BattleSystem::Battle == Define::Battle::PVP ? Define::Door::PVP : Define::Door::QuitBattle);
  UIManager::ClosePanel<NoticePanel>(Define::UILayer::Top);
}

void NoticePanel::OnCancelClick() {
  PlayerSystem::IsPause = false;
  UIManager::ClosePanel<NoticePanel>(Define::UILayer::Top);
}
