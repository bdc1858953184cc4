/*
 * Fills the detail panel for one tower and keeps its countdown running. Data enters through
 * SetContent, either from EventRefreshTower or from handlers that pass the held towerData again;
 * it chooses between an upgrading, an idle and an empty look, and starts or cancels the
 * RefreshTime repeat to match. SetLevelupButton reads towerData and isEmbattle, so handlers set
 * these before calling it. Clicks just send requests with the tower's id. The time helpers are
 * static because the tower list rows use them too.
 */
#include "screens/hud/tower_info.h"

#include <cmath>
#include <string>

#include "battle/hubs/battle_system.h"
#include "data/tables/global_config.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/singleton.h"
#include "framework/ui/button_effect.h"
#include "player/player_system.h"
#include "player/server_time.h"
#include "screens/building/speedup_price.h"
#include "screens/hud/hud_timings.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "TowerInfo";

// Null widgets are skipped, so a layout that lacks one label still gets the others filled.
void SetText(engine::ui::Text* text, const std::string& s) {
  if (text) text->SetText(s);
}
void SetShown(engine::Node* n, bool on) {
  if (n) n->SetActive(on);
}
std::string RowName(const proto::TowerReference& row) {
  return Global::IsChineseLanguage(Global::Language) ? row.chinese_name() : row.english_name();
}
}  // namespace

// TowerLevelTime is the moment the upgrade ends, so the result shrinks as ServerTime's clock
// advances.
double TowerInfo::RemainingSeconds(const TowerData& data) {
  return (data.TowerLevelTime - Singleton<ServerTime>::Instance()->DateTime).TotalSeconds();
}

// The duration comes from the row of the tower's present level, not the next one. With a time of
// 100 and 25 seconds left the share is (100 - 25) / 100 = 0.75; at -5 left, 1.05 is cut to 1, and
// at 130 left, -0.3 becomes 0.
float TowerInfo::UpgradeShare(const TowerData& data, double remaining) {
  auto row = GlobalConfig::GetTowerReference(data.TowerId, data.TowerLevel);
  if (!row || row->time() <= 0) return 1;
  const float share = (static_cast<float>(row->time()) - static_cast<float>(remaining)) / static_cast<float>(row->time());
  if (!(share > 0)) return 0;  // NaN too
  return share > 1 ? 1 : share;
}

void TowerInfo::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  name = screenparts::Child<Text>(t, "Name", kOwner);
  icon = screenparts::Child<Image>(t, "Tower/Icon", kOwner);
  level = screenparts::Child<Text>(t, "Tower/Level", kOwner);
  attackName = screenparts::Child<Text>(t, "Properties/AttackName", kOwner);
  speedName = screenparts::Child<Text>(t, "Properties/SpeedName", kOwner);
  occupyName = screenparts::Child<Text>(t, "Properties/OccupyName", kOwner);
  attack = screenparts::Child<Text>(t, "Properties/AttackName/Attack", kOwner);
  speed = screenparts::Child<Text>(t, "Properties/SpeedName/Speed", kOwner);
  occupy = screenparts::Child<Text>(t, "Properties/OccupyName/Occupy", kOwner);
  goldIcon = screenparts::Child<Image>(t, "Costs/Gold", kOwner);
  woodIcon = screenparts::Child<Image>(t, "Costs/Wood", kOwner);
  goldText = screenparts::Child<Text>(t, "Costs/Gold/Text", kOwner);
  woodText = screenparts::Child<Text>(t, "Costs/Wood/Text", kOwner);
  mainBaseName = screenparts::Child<Text>(t, "MainBaseName", kOwner);
  mainBaseLevel = screenparts::Child<Text>(t, "MainBaseName/MainBaseLevel", kOwner);
  levelupImage = screenparts::Child<Image>(t, "LevelupButton", kOwner);
  levelupText = screenparts::Child<Text>(t, "LevelupButton/Text", kOwner);
  speedupButton = t->Find("SpeedupButton");
  speedupText = screenparts::Child<Text>(t, "SpeedupButton/Text", kOwner);
  speedupPrice = screenparts::Child<Text>(t, "SpeedupButton/Price", kOwner);
  speedupDiamond = screenparts::Child<Image>(t, "SpeedupButton/Diamond", kOwner);
  progressBar = screenparts::Child<engine::ui::Slider>(t, "ProgressBar", kOwner);
  countdown = screenparts::Child<Text>(t, "Countdown", kOwner);
  screenparts::Bind(t, "LevelupButton", kOwner, [this] { OnLevelClick(); });
  screenparts::Bind(t, "SpeedupButton", kOwner, [this] { OnSpeedupClick(); });
  if (engine::Node* n = t->Find("LevelupButton")) levelupButton = n->GetComponent<ButtonEffect>();
}

// Look and clickability change together. The filled branch of SetContent doesn't call this, so
// after the empty branch has disabled the button, SetLevelupButton has to run to enable it again.
void TowerInfo::SetLevelupEnabled(bool on) {
  Global::SetMaterial(levelupImage, on ? "" : "Gray");
  if (levelupButton) levelupButton->SetInteractable(on);
}

void TowerInfo::ScaleLevelupBack() {
  engine::Node* n = levelupImage ? levelupImage->GetNode() : nullptr;
  if (!n) return;
  const engine::Vec3 s = n->LocalScale();
  // A button already at full size starts no tween, which matters because refreshes call this
  // often.
  if (s.x != 1 || s.y != 1 || s.z != 1) engine::tween::DOScale(n, 1.0f, hudtiming::kLevelupBack);
}

// Takes the pointer by value, so a caller may pass the member towerData itself: the copy keeps the
// tower alive while the member is reassigned.
void TowerInfo::SetContent(std::shared_ptr<TowerData> data) {
  towerData = std::move(data);
  SetText(attackName, Global::LanguageText(2));
  SetText(speedName, Global::LanguageText(3));
  SetText(occupyName, Global::LanguageText(5));
  SetText(mainBaseName, Global::LanguageText(9));
  SetText(levelupText, Global::LanguageText(11));
  SetText(speedupText, Global::LanguageText(20));
  // A tower without its table row is shown like no tower at all, though towerData still holds it.
  const auto row = towerData ? towerData->Reference : nullptr;
  if (towerData && row) {
    SetText(name, RowName(*row));
    const std::string lv = std::to_string(towerData->TowerLevel);
    // Word order depends on the language: level 5 puts the number before the word in Chinese, and
    // after the word and three spaces otherwise.
    SetText(level, Global::IsChineseLanguage(Global::Language) ? lv + Global::LanguageText(10)
                                                               : Global::LanguageText(10) + "   " + lv);
  } else {
    SetText(name, "");
    SetText(level, "");
  }
  Global::SetSprite(speedupDiamond, "item", "diamond", false);
  Global::SetSprite(goldIcon, "item", "gold", false);
  Global::SetSprite(woodIcon, "item", "wood", false);

  engine::Node* bar = progressBar ? progressBar->GetNode() : nullptr;
  engine::Node* levelup = levelupImage ? levelupImage->GetNode() : nullptr;
  if (towerData && row) {
    if (icon) {
      icon->GetNode()->SetActive(true);
      Global::SetSprite(icon, "tower", row->tower_icon(), true);
    }
    SetText(attack, std::to_string(row->atk()));
    SetText(speed, std::to_string(row->atk_interval()));
    SetText(goldText, std::to_string(row->gold()));
    SetText(woodText, std::to_string(row->wood()));
    SetText(occupy, std::to_string(row->weight()));
    // The two buttons exclude each other: speed-up while the upgrade runs, level-up otherwise. The
    // speed-up price isn't set here; the first RefreshTime tick writes it.
    if (towerData->TowerLevelMarkup) {
      if (bar && !bar->ActiveSelf()) bar->SetActive(true);
      // Cancelled before it is started, so that filling the panel again during an upgrade doesn't
      // stack a second repeat on the first.
      CancelInvoke("RefreshTime");
      InvokeRepeating("RefreshTime", 0, hudtiming::kTimerRefresh, [this] { RefreshTime(); });
      SetShown(speedupButton, true);
      SetShown(levelup, false);
    } else {
      SetShown(bar, false);
      CancelInvoke("RefreshTime");
      SetText(countdown, "");
      SetShown(speedupButton, false);
      SetShown(levelup, true);
    }
    // Values and costs above come from the tower's own row, but the main-base requirement is read
    // one level up: a level 4 tower shows that of row 5. Past the last level there is no row and
    // the label is blank.
    auto next = GlobalConfig::GetTowerReference(towerData->TowerId, towerData->TowerLevel + 1);
    SetText(mainBaseLevel, next ? std::to_string(next->main_base_level()) : "");
    return;
  }
  // The repeat stops before the labels are cleared, or a later tick could write the countdown
  // again.
  CancelInvoke("RefreshTime");
  if (icon) icon->GetNode()->SetActive(false);
  for (engine::ui::Text* x : {attack, speed, goldText, woodText, occupy, countdown, mainBaseLevel}) SetText(x, "");
  SetShown(bar, false);
  SetLevelupEnabled(false);
  SetShown(speedupButton, false);
  SetShown(levelup, true);
  ScaleLevelupBack();
}

void TowerInfo::SetLevelupButton() {
  if (isEmbattle) {
    SetLevelupEnabled(false);
  } else {
    // Enabling comes before SetContent on purpose: if the tower is null or has no table row,
    // SetContent takes its empty branch and disables the button again.
    SetLevelupEnabled(towerData != nullptr);
    SetContent(towerData);
  }
  ScaleLevelupBack();
  if (progressBar) progressBar->GetNode()->SetActive(false);
  SetText(countdown, "");
}

void TowerInfo::OnLevelClick() {
  if (towerData) PlayerSystem::SendLevelupTower(towerData->TowerId);
}

void TowerInfo::OnSpeedupClick() {
  if (towerData) PlayerSystem::SendTowerSpeedup(towerData->TowerId);
}

// Runs on each tick of the repeat that SetContent starts. It moves the bar first, so the last tick
// leaves it full before the repeat is cancelled. Asking for the finished tower's new data is left
// to the list row's own RefreshTime.
void TowerInfo::RefreshTime() {
  if (!towerData) {
    CancelInvoke("RefreshTime");
    return;
  }
  const double remaining = RemainingSeconds(*towerData);
  if (progressBar) progressBar->SetValue(UpgradeShare(*towerData, remaining));
  if (remaining < 0) {
    SetText(countdown, "00:00:00");
    CancelInvoke("RefreshTime");
    return;
  }
  const double whole = std::trunc(remaining);
  // Rounds up for display: 12.4 seconds left gives 12 + 1 = 13, and 0.4 gives 1, so zero appears
  // once the time has run out. The cap keeps the cast within int and leaves room for the + 1.
  const int secs = whole >= 2147483646.0 ? 2147483646 : static_cast<int>(whole);
  SetText(countdown, Global::ConvertToTimeString(secs + 1, true));
  SetText(speedupPrice, std::to_string(SpeedupPrice::Diamonds(remaining)));
}

void TowerInfo::OnRegEvent() {
  // SetContent has to come first, since SetLevelupButton decides from the new towerData.
  PlayerSystem::EventRefreshTower.Subscribe(this, [this](std::shared_ptr<TowerData> d) {
    SetContent(std::move(d));
    SetLevelupButton();
  });
  // The flag is stored before SetLevelupButton reads it. Clearing the content last drops the
  // selected tower on entering and on leaving the placement mode.
  BattleSystem::EventEmbattle.Subscribe(this, [this](bool on) {
    isEmbattle = on;
    SetLevelupButton();
    SetContent(nullptr);
  });
  BattleSystem::EventStartGame.Subscribe(this, [this] {
    SetLevelupButton();
    SetContent(nullptr);
  });
  // Doors other than these two leave isEmbattle as it was and just refill the panel.
  PlayerSystem::EventOpenDoor.Subscribe(this, [this](Define::Door door) {
    if (door == Define::Door::Plunder) isEmbattle = true;
    else if (door == Define::Door::PVPSettlement) isEmbattle = false;
    SetContent(towerData);
  });
  PlayerSystem::EventTowerSpeedup.Subscribe(this, [this] { SetContent(towerData); });
  // Reacts during the main guide alone: the level-up step points the guide panel at the level-up
  // button, and the completed step closes it.
  PlayerSystem::EventRefreshGuideStep.Subscribe(this, [this] {
    if (PlayerData::GuideType != Define::GuideType::Guide) return;
    if (PlayerData::GuideStep == Define::GuideStep::CompleteGuideStep) {
      Hooks::Call(Hooks::CloseGuidePanel);
    } else if (PlayerData::GuideStep == Define::GuideStep::LevelupTower) {
      engine::Node* target = levelupImage ? levelupImage->GetNode() : nullptr;
      if (target) Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::Guide, target);
    }
  });
  // Advances from the LevelupTower step alone, so later level-ups don't send the guide step again.
  PlayerSystem::EventLevelupTower.Subscribe(this, [] {
    if (PlayerData::GuideType == Define::GuideType::Guide && PlayerData::GuideStep == Define::GuideStep::LevelupTower) {
      PlayerData::GuideStep = Define::GuideStep::CompleteGuideStep;
      PlayerSystem::SendGuideStep();
    }
  });
}

// Must mirror OnRegEvent: most of the handlers capture this, so one left subscribed could run on a
// destroyed panel.
void TowerInfo::OnUnregEvent() {
  PlayerSystem::EventRefreshTower.UnsubscribeOwner(this);
  BattleSystem::EventEmbattle.UnsubscribeOwner(this);
  BattleSystem::EventStartGame.UnsubscribeOwner(this);
  PlayerSystem::EventOpenDoor.UnsubscribeOwner(this);
  PlayerSystem::EventTowerSpeedup.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshGuideStep.UnsubscribeOwner(this);
  PlayerSystem::EventLevelupTower.UnsubscribeOwner(this);
}
