/*
 * Drives the screen from which the player asks for a PVP opponent. OnShow fills the texts from
 * PlayerData; a tap on the matching button empties the monster list and sends the request, and the
 * panel then waits for PlayerSystem to raise EventMatching. That event closes the door and, after
 * a delay, replaces the towers through an operation registered by name. PlayerData::PVPGuideStep
 * carries the tutorial along the same path: the hint is lit on show, put away on the tap, and the
 * step moves on only once a match arrives.
 */
#include "screens/pvp/plunder_panel.h"

#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "engine/ui/graphic.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/levels/panel_parts.h"

using panelparts::Child;

namespace {
constexpr const char* kPanel = "PlunderPanel";
}

void PlunderPanel::OnAwake() {
  title = Child<engine::ui::Text>(t, "Title", kPanel);
  pageText = Child<engine::ui::Text>(t, "SubTitleFrame/PillagePage/Text", kPanel);
  trophyText = Child<engine::ui::Text>(t, "Trophy/Text", kPanel);
  rankingText = Child<engine::ui::Text>(t, "Ranking/Text", kPanel);
  gold = Child<engine::ui::Image>(t, "Gold", kPanel);
  matchingButton = panelparts::ChildNode(t, "MatchingButton", kPanel);
  panelparts::Bind(matchingButton, [this] { OnMatchingClick(); }, kPanel);
  panelparts::Bind(t->Find("CloseButton"), [this] { OnCloseClick(); }, kPanel);
  // Registered under the same string that the delayed Invoke uses later, so the two must be
  // changed together.
  SetOperation("ClearTowers", [this] { ClearTowers(); });
}

void PlunderPanel::OnRegEvent() {
  PlayerSystem::EventMatching.Subscribe(this, [this] { PlayerSystem_EventMatching(); });
}

// The subscription's lambda captures this, so it has to be dropped by owner before the panel goes
// away.
void PlunderPanel::OnUnregEvent() { PlayerSystem::EventMatching.UnsubscribeOwner(this); }

void PlunderPanel::OnShow(const PanelArgs&) {
  const std::string name = Global::LanguageText(94);
  panelparts::SetText(title, name);
  panelparts::SetText(pageText, name);
  panelparts::SetText(trophyText, Global::LanguageText(95) + std::to_string(PlayerData::Trophy));
  // A ranking of 0 empties the whole text, label included; a ranking of 12 gives the label
  // followed by 12.
  panelparts::SetText(rankingText,
                       PlayerData::Ranking != 0 ? Global::LanguageText(96) + std::to_string(PlayerData::Ranking) : "");
  Global::SetSprite(gold, Define::SpriteAtlas::Item, "gold");
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::Matching) {
    // A hint without its target would point at nothing.
    if (matchingButton)
      Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::PVPGuide, matchingButton);
    else
      MDebug::LogError("PlunderPanel: PVP tutorial hint skipped, no matching button");
  }
}

void PlunderPanel::OnMatchingClick() {
  // Emptied even when the match is then refused.
  MonsterSystem::PVPMonsters.clear();
  // The tutorial's hint goes with the tap: a refused match (too little gold) must not leave the
  // player under a spotlight with no way out. The step stays, so the screen lights it again.
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::Matching)
    Hooks::Call(Hooks::CloseGuidePanel);
  PlayerSystem::SendMatching();
}

void PlunderPanel::PlayerSystem_EventMatching() {
  // The settlement screen lists this same collection, so leftovers of an earlier attack would show
  // up there as losses of this one.
  MonsterSystem::DeadMonsterDatas.clear();
  PlayerSystem::OnCloseDoor(Define::Door::Plunder);
  // The wait lets the door shut first, so the towers are swapped behind it.
  Invoke("ClearTowers", 1.0);
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::Matching) {
    PlayerData::PVPGuideStep = Define::PVPGuideStep::ChallengeStart;
    // The tap has closed the hint already; this also covers one that OnShow lit again while the
    // reply was on its way.
    Hooks::Call(Hooks::CloseGuidePanel);
  }
}

void PlunderPanel::ClearTowers() {
  // Clearing comes first: run after OnInitPVPTowers it would take the new towers away too.
  BattleSystem::OnClearTowers();
  BattleSystem::OnInitPVPTowers();
}

void PlunderPanel::OnCloseClick() { UIManager::ClosePanel<PlunderPanel>(Define::UILayer::UI); }
