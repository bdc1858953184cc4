/*
 * Shows one building with its level, upgrade cost and type-specific details, and lets the player
 * upgrade it, speed up a running upgrade or go on to monster training. OnShow stores the building
 * type in conditionType, and SetContent redraws the whole panel from it; the player events lead
 * back to SetContent as well. While an upgrade runs, a repeating timer calls RefreshTime to update
 * the progress bar, countdown and speed-up price. The click and event handlers also move the
 * tutorial forward, and its hints are placed only on buttons that are visible at that moment.
 */
#include "screens/building/base_level_panel.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/ui/button_effect.h"
#include "framework/ui/ui_manager.h"
#include "player/records/timers.h"
#include "player/server_time.h"
#include "screens/building/building_state.h"
#include "screens/building/screen_children.h"
#include "screens/building/speedup_price.h"
#include "screens/common/row_list.h"
#include "screens/training/monster_list_item.h"
#include "screens/training/train_monster_panel.h"

namespace {
constexpr const char* kOwner = "BaseLevelPanel";
using screens::Child;
using screens::ChildNode;
using screens::SetActive;

// Accepts a null label, so one missing child does not keep the rest of the panel from being drawn.
void SetText(engine::ui::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

// The condition row's own name by the display rule.
std::string RowName(const proto::ConditionReference& row) {
  return Global::IsChineseLanguage(Global::Language) ? row.chinese_name() : row.english_name();
}

// A float the way the game writes a rate: up to 7 significant digits, no trailing zeros.
std::string GeneralNumber(float v) { return fmt::format("{:.7g}", static_cast<double>(v)); }

// Whole seconds as an int, truncated toward zero and held within range.
int WholeSeconds(double s) {
  // NaN has to be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it. The limits stay clear of the ends of int, so RefreshTime can add 1 to the
  // result without overflow.
  if (std::isnan(s)) return 0;
  if (s > 2e9) return 2000000000;
  if (s < -2e9) return -2000000000;
  return static_cast<int>(s);
}
}  // namespace

void BaseLevelPanel::OnAwake() {
  title = Child<engine::ui::Text>(t, "Title", kOwner);
  nameText = Child<engine::ui::Text>(t, "Name", kOwner);
  level = Child<engine::ui::Text>(t, "Level", kOwner);
  icon = Child<engine::ui::Image>(t, "Icon/Image", kOwner);
  gold = Child<engine::ui::Image>(t, "Gold", kOwner);
  goldText = Child<engine::ui::Text>(t, "Gold/Text", kOwner);
  wood = Child<engine::ui::Image>(t, "Wood", kOwner);
  woodText = Child<engine::ui::Text>(t, "Wood/Text", kOwner);
  mainBaseDescription = ChildNode(t, "MainBaseDescription", kOwner);
  mainBaseText = Child<engine::ui::Text>(t, "MainBaseDescription/Text", kOwner);
  unlock = Child<engine::ui::Text>(t, "MainBaseDescription/Unlock", kOwner);
  towers = ChildNode(t, "Towers", kOwner);
  // The slot numbers 0 to 2 match the columns of the position table in ShowUnlockedTowers.
  for (int i = 0; i < 3; ++i) {
    const std::string group = "Towers/" + std::to_string(i);
    towerGroups[i] = ChildNode(t, group, kOwner);
    towerIcons[i] = Child<engine::ui::Image>(t, group + "/Icon", kOwner);
  }
  otherBaseDescription = ChildNode(t, "OtherBaseDescription", kOwner);
  max = Child<engine::ui::Text>(t, "OtherBaseDescription/Max", kOwner);
  percent = Child<engine::ui::Text>(t, "OtherBaseDescription/Percent", kOwner);
  yield = Child<engine::ui::Text>(t, "OtherBaseDescription/Yield", kOwner);
  monsterTowerDescription = ChildNode(t, "MonsterTowerDescription", kOwner);
  monsterTowerText = Child<engine::ui::Text>(t, "MonsterTowerDescription/Text", kOwner);
  trainButton = ChildNode(t, "MonsterTowerDescription/TrainButton", kOwner);
  trainButtonText = Child<engine::ui::Text>(t, "MonsterTowerDescription/TrainButton/Text", kOwner);
  monsters = ChildNode(t, "Monsters", kOwner);
  monstersContent = ChildNode(t, "Monsters/ScrollView/Viewport/Content", kOwner);
  progressBar = Child<engine::ui::Slider>(t, "ProgressBar", kOwner);
  countdown = Child<engine::ui::Text>(t, "Countdown", kOwner);
  // One child is looked up three times because SetContent switches its visibility, its material
  // and its clickability separately.
  levelupButton = ChildNode(t, "LevelupButton", kOwner);
  levelupImage = Child<engine::ui::Image>(t, "LevelupButton", kOwner);
  levelupButtonEffect = Child<ButtonEffect>(t, "LevelupButton", kOwner);
  levelupText = Child<engine::ui::Text>(t, "LevelupButton/Text", kOwner);
  speedupButton = ChildNode(t, "SpeedupButton", kOwner);
  speedupText = Child<engine::ui::Text>(t, "SpeedupButton/Text", kOwner);
  speedupDiamond = Child<engine::ui::Image>(t, "SpeedupButton/Diamond", kOwner);
  speedupPrice = Child<engine::ui::Text>(t, "SpeedupButton/Price", kOwner);
  closeButton = ChildNode(t, "CloseButton", kOwner);

  screens::BindButton(t, "LevelupButton", kOwner, [this] { OnLevelupClick(); });
  screens::BindButton(t, "SpeedupButton", kOwner, [this] { OnSpeedupClick(); });
  screens::BindButton(t, "MonsterTowerDescription/TrainButton", kOwner, [this] { OnTrainClick(); });
  screens::BindButton(t, "CloseButton", kOwner, [this] { OnCloseClick(); });
}

// Stores the type before SetContent, which reads it. The texts and sprites set here are the same
// for every building, so redraws leave them alone.
void BaseLevelPanel::OnShow(const PanelArgs& args) {
  conditionType = static_cast<ConditionType>(screens::ArgInt(args, 0, 0));
  SetText(levelupText, Global::LanguageText(11));
  SetText(speedupText, Global::LanguageText(20));
  Global::SetSprite(gold, Define::SpriteAtlas::Item, "gold");
  Global::SetSprite(wood, Define::SpriteAtlas::Item, "wood");
  Global::SetSprite(speedupDiamond, Define::SpriteAtlas::Item, "diamond");
  SetContent();
  // SetContent has to run before this: it decides whether the level-up or the speed-up button is
  // active, and the guide-step handler accepts only an active target.
  PlayerSystem::OnRefreshGuideStep();
}

// Every subscription is registered under `this`, which is how OnUnregEvent removes it. An event
// added here needs its counterpart there, since the callbacks capture the panel.
void BaseLevelPanel::OnRegEvent() {
  PlayerSystem::EventRefreshBuilding.Subscribe(this, [this](ConditionType type) { PlayerSystem_EventRefreshBuilding(type); });
  PlayerSystem::EventRefreshTrainMonster.Subscribe(this, [this] { SetContent(); });
  PlayerSystem::EventBuildingSpeedup.Subscribe(this, [this](ConditionType type) { PlayerSystem_EventBuildingSpeedup(type); });
  PlayerSystem::EventRefreshGuideStep.Subscribe(this, [this] { PlayerSystem_EventRefreshGuideStep(); });
  PlayerSystem::EventMonsterTowerGuide.Subscribe(this, [this] { PlayerSystem_EventMonsterTowerGuide(); });
}

void BaseLevelPanel::OnUnregEvent() {
  PlayerSystem::EventRefreshBuilding.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshTrainMonster.UnsubscribeOwner(this);
  PlayerSystem::EventBuildingSpeedup.UnsubscribeOwner(this);
  PlayerSystem::EventRefreshGuideStep.UnsubscribeOwner(this);
  PlayerSystem::EventMonsterTowerGuide.UnsubscribeOwner(this);
}

// Redraws everything for conditionType: first which groups are visible, then the texts, then the
// upgrade or idle state. An unknown building stops after the visibility step. A missing upgrade
// row does not stop the redraw; the name is then empty, both costs show as 0 and the level-up
// button stays enabled.
void BaseLevelPanel::SetContent() {
  const int type = static_cast<int>(conditionType);
  // Cleared before the early return below, so an unknown building does not show the time of the
  // one drawn before it.
  SetText(countdown, "");

  SetActive(mainBaseDescription, type == ConditionType::MainBase);
  SetActive(towers, type == ConditionType::MainBase);
  // The three resource buildings share one group of labels; which figures go into it is chosen
  // further down.
  const bool resourceBase = type == ConditionType::GoldBase || type == ConditionType::FoodBase || type == ConditionType::WoodBase;
  SetActive(otherBaseDescription, resourceBase);
  SetActive(monsterTowerDescription, type == ConditionType::MonsterTower);
  SetActive(monsters, type == ConditionType::MonsterTower);

  const BuildingState building = BuildingStateOf(type);
  if (!building.known) {
    MDebug::LogError(fmt::format("BaseLevelPanel: no building of type {}", type));
    return;
  }
  const auto row = GlobalConfig::GetConditionReference(type, building.level);
  if (!row) MDebug::LogError(fmt::format("BaseLevelPanel: no upgrade row for building {} level {}", type, building.level));
  const std::string name = row ? RowName(*row) : std::string();
  SetText(title, name);
  SetText(nameText, name);

  if (type == ConditionType::MainBase) {
    SetText(mainBaseText, Global::LanguageText(18));
    SetText(unlock, Global::LanguageText(19));
  } else if (resourceBase) {
    // The building type's number is used directly as a BuildingType, so the two enums must agree
    // on the values for the gold, food and wood buildings.
    const auto buildingRow = GlobalConfig::GetBuildingLevelReference(
        static_cast<proto::BuildingLevelReference::BuildingType>(type), building.level);
    if (!buildingRow) {
      MDebug::LogError(fmt::format("BaseLevelPanel: no building row for building {} level {}", type, building.level));
      // Blanked so that figures from an earlier redraw do not stay under the new building's name.
      SetText(max, "");
      SetText(percent, "");
      SetText(yield, "");
    } else if (type == ConditionType::GoldBase) {
      SetText(max, Global::LanguageText(22) + std::to_string(buildingRow->gold_max()));
      // The rate is already a percentage and is not multiplied: 12.5 is shown as "12.5%" and 30.0
      // as "30%".
      SetText(percent, Global::LanguageText(23) + GeneralNumber(buildingRow->gold_protect_rate()) + "%");
      SetText(yield, Global::LanguageText(24) + std::to_string(buildingRow->gold_yield()));
    } else if (type == ConditionType::FoodBase) {
      SetText(max, Global::LanguageText(22) + std::to_string(buildingRow->food_max()));
      SetText(percent, Global::LanguageText(23) + GeneralNumber(buildingRow->food_protect_rate()) + "%");
      SetText(yield, Global::LanguageText(25) + std::to_string(buildingRow->food_yield()));
    } else {
      SetText(max, Global::LanguageText(22) + std::to_string(buildingRow->wood_max()));
      SetText(percent, Global::LanguageText(23) + GeneralNumber(buildingRow->wood_protect_rate()) + "%");
      SetText(yield, Global::LanguageText(26) + std::to_string(buildingRow->wood_yield()));
    }
  } else {
    // This branch also takes any type that is neither the main building nor a resource building.
    // The texts then stay hidden, because their parent group was switched off above.
    SetText(monsterTowerText, Global::LanguageText(27));
    SetText(trainButtonText, Global::LanguageText(28));
  }

  SetText(level, Global::LanguageText(8) + ":" + std::to_string(building.level));
  Global::SetSprite(icon, Define::SpriteAtlas::Item, building.icon, true);
  SetText(goldText, Global::NumDispose(std::to_string(row ? row->gold() : 0)));
  SetText(woodText, Global::NumDispose(std::to_string(row ? row->wood() : 0)));

  // The two branches must set the same widgets to opposite states, since the panel may be redrawn
  // from either one. During an upgrade the speed-up button and progress bar replace the level-up
  // button and the costs.
  if (building.markup) {
    SetActive(levelupButton, false);
    SetActive(speedupButton, true);
    if (progressBar) progressBar->node().SetActive(true);
    SetActive(gold ? &gold->node() : nullptr, false);
    SetActive(wood ? &wood->node() : nullptr, false);
    if (progressBar) progressBar->SetValue(0);
    // SetContent can run again while the timer is already going, for example after a training
    // event, so the old timer is cancelled before a new one starts. With a delay of 0 the
    // countdown need not wait a full period for its first value.
    CancelInvoke(kRefreshTime);
    InvokeRepeating(kRefreshTime, 0, kRefreshSeconds, [this] { RefreshTime(); });
  } else {
    SetActive(levelupButton, true);
    SetActive(gold ? &gold->node() : nullptr, true);
    SetActive(wood ? &wood->node() : nullptr, true);
    SetActive(speedupButton, false);
    if (progressBar) progressBar->node().SetActive(false);
    SetText(speedupPrice, "");
    SetText(countdown, "");
    // Without this, a timer left from an upgrade would keep writing into the countdown and price
    // just cleared.
    CancelInvoke(kRefreshTime);
    // Both resources must cover the cost, and an exact match is enough. For a cost of 500 gold and
    // 300 wood, a player with 500 and 299 gets a gray button that cannot be pressed.
    const bool affordable = !row || (PlayerData::Gold >= row->gold() && PlayerData::Wood >= row->wood());
    Global::SetMaterial(levelupImage, affordable ? "" : Define::Material::Gray);
    if (levelupButtonEffect) levelupButtonEffect->SetInteractable(affordable);
    if (levelupButton) engine::tween::DOScale(levelupButton, 1.0f, 0.05f);
  }

  // The tower list comes from the upgrade row and is skipped without one; the monster list does
  // not depend on that row.
  if (type == ConditionType::MainBase && row) ShowUnlockedTowers(row->unlock_tower());
  if (type == ConditionType::MonsterTower) ShowMonsters();
}

// Turns a comma-separated list of tower ids into up to three centred icons. For "3,,7" the empty
// piece is skipped, and if both ids have a row, two icons are shown and the third group is hidden.
void BaseLevelPanel::ShowUnlockedTowers(const std::string& unlockTower) {
  // The pieces that name a tower with a level-1 row; others are skipped.
  std::vector<GlobalConfig::Ref<proto::TowerReference>> rows;
  std::size_t start = 0;
  // The last piece moves `start` to one past the size, which ends the loop. An empty list gives a
  // single empty piece and so no rows.
  while (start <= unlockTower.size()) {
    std::size_t comma = unlockTower.find(',', start);
    if (comma == std::string::npos) comma = unlockTower.size();
    const std::string piece = unlockTower.substr(start, comma - start);
    start = comma + 1;
    if (piece.empty()) continue;
    char* end = nullptr;
    const long id = std::strtol(piece.c_str(), &end, 10);
    // Refuses a piece without digits, one with anything after the number such as "7x", and one
    // that would not fit the int cast below. Spaces before the number are accepted, because strtol
    // skips them.
    if (end == piece.c_str() || *end != '\0' || id < INT32_MIN || id > INT32_MAX) {
      MDebug::LogError("BaseLevelPanel: unlock_tower piece is no tower id: " + piece);
      continue;
    }
    auto tower = GlobalConfig::GetTowerReference(static_cast<int>(id), 1);
    if (!tower) {
      MDebug::LogError("BaseLevelPanel: unlock_tower names no tower row: " + piece);
      continue;
    }
    rows.push_back(std::move(tower));
  }
  // The first index is the number of towers minus one, the second the slot. One tower sits at 0,
  // two at -80 and 80, three at -160, 0 and 160. With no towers the table is never read, because
  // each existing group is hidden before the lookup.
  static constexpr float kX[3][3] = {{0, 0, 0}, {-80, 80, 0}, {-160, 0, 160}};
  // More than three leave the groups as they were.
  if (rows.size() > 3) return;
  for (std::size_t i = 0; i < 3; ++i) {
    engine::Node* group = towerGroups[i];
    if (!group) continue;
    if (i >= rows.size()) {
      group->SetActive(false);
      continue;
    }
    group->SetActive(true);
    const engine::Vec3 p = group->LocalPosition();
    // Only x changes; y and z keep the values the group already has.
    group->SetLocalPosition({kX[rows.size() - 1][i], p.y, p.z});
    Global::SetSprite(towerIcons[i], Define::SpriteAtlas::Tower, rows[i]->tower_icon(), true);
  }
}

// The filter drops null entries and monsters with a count of 0. The row callback dereferences its
// entry without a check and relies on that filter.
void BaseLevelPanel::ShowMonsters() {
  screens::ShowRows(monsterList, {kOwner, Define::UI::MonsterListItem, monstersContent},
                    MonsterSystem::PVPMonsterDatas, [](const auto& data) { return data && data->MonsterCount > 0; },
                    [](MonsterListItem& row, const auto& data) { row.SetContent(*data); });
  // Reached on every redraw of a monster tower while the flag is unset, not just when the panel
  // opens.
  if (!PlayerData::MonsterTowerGuide) Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::MonsterTowerGuide);
}

// One timer tick. It looks up the building again and computes the time left from its finish time
// and the server clock instead of counting down, so late ticks add no error and a changed finish
// time shows at the next tick.
void BaseLevelPanel::RefreshTime() {
  const int type = static_cast<int>(conditionType);
  const BuildingState building = BuildingStateOf(type);
  const auto row = building.known ? GlobalConfig::GetConditionReference(type, building.level) : nullptr;
  if (!row) {
    MDebug::LogError(fmt::format("BaseLevelPanel: no upgrade row for building {} level {}", type, building.level));
    // Stopping the timer keeps the error from being logged again on each tick.
    CancelInvoke(kRefreshTime);
    return;
  }
  const DateTime now = Singleton<ServerTime>::Instance()->DateTime;
  const double remaining = PlayerTimers::RemainingSeconds(building.finish, now);
  if (progressBar) progressBar->SetValue(static_cast<float>(PlayerTimers::UpgradeProgress(row->time(), building.finish, now)));
  // The added second makes a started second count as a whole one: 9.4 seconds left are shown as
  // 10, and 0.3 as 1 rather than 0.
  SetText(countdown, Global::ConvertToTimeString(WholeSeconds(remaining) + 1, true));
  SetText(speedupPrice, std::to_string(SpeedupPrice::Diamonds(remaining)));
  // Just past the end the line above would still give 1 second, since -0.4 truncates to 0, so the
  // text is replaced with zeros. Only the timer stops here; the buttons change back when
  // SetContent next runs and finds the upgrade over.
  if (remaining < 0) {
    SetText(countdown, "00:00:00");
    CancelInvoke(kRefreshTime);
  }
}

// Sends the request and leaves the panel as it is; the display changes in the event handlers,
// which redraw it.
void BaseLevelPanel::OnLevelupClick() { PlayerSystem::SendLevelupBuilding(conditionType); }

void BaseLevelPanel::OnSpeedupClick() { PlayerSystem::SendBuildingSpeedup(conditionType); }

// Once the panel is closed, the rest works on static state only and touches no member of this
// object.
void BaseLevelPanel::OnTrainClick() {
  UIManager::ClosePanel<BaseLevelPanel>(Define::UILayer::UI);
  UIManager::ShowPanel<TrainMonsterPanel>({Define::OpenTrainMonsterType::MonsterTower});
  if (!PlayerData::MonsterTowerGuide) {
    // Set before the hook is called, so whatever runs from it already sees the new step.
    PlayerData::MonsterTowerGuideStep = Define::MonsterTowerGuideStep::Monster;
    Hooks::Call(Hooks::CloseGuidePanel);
  }
}

// Stops the timer before closing, so no tick writes to a closed panel. If the tutorial was waiting
// for this click, it moves on to ClickTower, a step for which this panel has no target.
void BaseLevelPanel::OnCloseClick() {
  CancelInvoke(kRefreshTime);
  SetText(countdown, "");
  UIManager::ClosePanel<BaseLevelPanel>(Define::UILayer::UI);
  if (PlayerData::GuideStep == Define::GuideStep::CloseMainBase) {
    PlayerData::GuideStep = Define::GuideStep::ClickTower;
    PlayerSystem::OnRefreshGuideStep();
  }
}

// Stores the event's type first, because SetContent draws whatever conditionType holds. The redraw
// comes before the tutorial step changes: the new step points at the speed-up button, which
// SetContent activates only while an upgrade is running.
void BaseLevelPanel::PlayerSystem_EventRefreshBuilding(ConditionType type) {
  conditionType = type;
  SetContent();
  if (PlayerData::GuideStep == Define::GuideStep::LevelupMainBase) {
    PlayerData::GuideStep = Define::GuideStep::SpeedupMainBase;
    PlayerSystem::SendGuideStep();
  }
}

// Ignores the event's type and redraws the building already shown. In the tutorial this is the
// middle link of a chain: LevelupMainBase leads to SpeedupMainBase, then to CloseMainBase, and the
// close button ends it with ClickTower.
void BaseLevelPanel::PlayerSystem_EventBuildingSpeedup(ConditionType) {
  SetContent();
  if (PlayerData::GuideStep == Define::GuideStep::SpeedupMainBase) {
    PlayerData::GuideStep = Define::GuideStep::CloseMainBase;
    PlayerSystem::SendGuideStep();
  }
}

// Maps the current tutorial step to one of this panel's buttons and asks for a hint there. Steps
// without a button on this panel return silently; a step whose button is not visible is logged.
void BaseLevelPanel::PlayerSystem_EventRefreshGuideStep() {
  if (PlayerData::GuideType != Define::GuideType::Guide) return;
  engine::Node* target = nullptr;
  switch (PlayerData::GuideStep) {
    case Define::GuideStep::CloseMainBase: target = closeButton; break;
    case Define::GuideStep::SpeedupMainBase: target = speedupButton; break;
    case Define::GuideStep::LevelupMainBase: target = levelupButton; break;
    default: return;
  }
  // A hint on a button of a hidden screen would point at nothing.
  if (!node().ActiveInHierarchy() || !target || !target->ActiveInHierarchy()) {
    MDebug::Log(fmt::format("BaseLevelPanel: no shown target for tutorial step {}", PlayerData::GuideStep));
    return;
  }
  Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::Guide, target);
}

// The train button lies inside the monster tower's group, so ActiveInHierarchy is false while the
// panel shows any other building, and no hint is placed then.
void BaseLevelPanel::PlayerSystem_EventMonsterTowerGuide() {
  if (PlayerData::MonsterTowerGuideStep != Define::MonsterTowerGuideStep::TrainMonster) return;
  if (!node().ActiveInHierarchy() || !trainButton || !trainButton->ActiveInHierarchy()) {
    MDebug::Log("BaseLevelPanel: no shown train button for the monster-tower tutorial");
    return;
  }
  Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::MonsterTowerGuide, trainButton);
}
