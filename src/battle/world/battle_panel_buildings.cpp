// The home base on the world panel: the five buildings with their levels and upgrade bars, the
// upgrade and training timers against the server clock, the three yield icons, the building
// clicks and the tutorial pointers of the home base.
#include <cmath>
#include <string>
#include <vector>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/world/battle_panel.h"
#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/core/singleton.h"
#include "framework/ui/button_effect.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "player/records/player_data.h"
#include "player/records/timers.h"
#include "player/server_time.h"
#include "screens/building/base_level_panel.h"

namespace {

using CT = proto::ConditionReference::ConditionType;

constexpr double kTimerPeriod = 0.1;  // seconds between two looks at the server clock
constexpr float kBobDelay = 5;        // seconds an icon rests before it bobs
// RestartRefreshMonsters and RefreshMonsters cancel the training timer by this name, so it must
// match the one it was started with.
constexpr const char* kRefreshMonsters = "RefreshMonsters";

// Each building has its own timer name, so stopping one leaves the others running. Other types
// give nullptr, which RefreshBases tests before it touches the pointers from Own.
const char* TimerName(int type) {
  switch (type) {
    case CT::MainBase: return "RefreshMainBase";
    case CT::GoldBase: return "RefreshGoldBase";
    case CT::FoodBase: return "RefreshFoodBase";
    case CT::WoodBase: return "RefreshWoodBase";
    case CT::MonsterTower: return "RefreshMonsterTower";
    default: return nullptr;
  }
}

// The player's own record of a building: level, upgrade flag, finish time.
struct OwnBuilding {
  int* level = nullptr;
  bool* markup = nullptr;
  DateTime* time = nullptr;
};

// The pointers lead to the static PlayerData fields, so a reader sees the current values and not a
// snapshot. Other types give three null pointers; a caller that may receive such a type must check
// before dereferencing.
OwnBuilding Own(int type) {
  switch (type) {
    case CT::MainBase: return {&PlayerData::MainBaseLevel, &PlayerData::MainBaseLevelMarkup, &PlayerData::MainBaseLevelTime};
    case CT::GoldBase: return {&PlayerData::GoldBaseLevel, &PlayerData::GoldBaseLevelMarkup, &PlayerData::GoldBaseLevelTime};
    case CT::FoodBase: return {&PlayerData::FoodBaseLevel, &PlayerData::FoodBaseLevelMarkup, &PlayerData::FoodBaseLevelTime};
    case CT::WoodBase: return {&PlayerData::WoodBaseLevel, &PlayerData::WoodBaseLevelMarkup, &PlayerData::WoodBaseLevelTime};
    case CT::MonsterTower:
      return {&PlayerData::MonsterTowerLevel, &PlayerData::MonsterTowerMarkup, &PlayerData::MonsterTowerLevelTime};
    default: return {};
  }
}

int OpponentLevel(int type) {
  switch (type) {
    case CT::MainBase: return ChallengeData::MainBaseLevel;
    case CT::GoldBase: return ChallengeData::GoldBaseLevel;
    case CT::FoodBase: return ChallengeData::FoodBaseLevel;
    case CT::WoodBase: return ChallengeData::WoodBaseLevel;
    case CT::MonsterTower: return ChallengeData::MonsterTowerLevel;
    default: return 0;
  }
}

DateTime Now() { return Singleton<ServerTime>::Instance()->DateTime; }

// Upgrade timers call this ten times a second, so the node is touched only when its state really
// changes. A missing bar is ignored.
void SetShown(engine::ui::Slider* bar, bool on) {
  if (bar && bar->GetNode()->ActiveSelf() != on) bar->GetNode()->SetActive(on);
}

// A yield icon's step: rest while `time` < 5 s, then bob around the rest position.
void Bob(engine::ui::Image* icon, const engine::Vec3& rest, float& time, float& radian, float dt, float radianSpeed,
         float speed) {
  // The wait is not reset here: once past 5 s the icon bobs on every call until a collect or
  // ResetYieldTimes puts `time` back to 0.
  time += dt;
  if (time < kBobDelay) return;
  radian += dt * radianSpeed;
  // The offset is taken from the rest position and not from the current one, so no drift builds
  // up. Height swings between rest - speed and rest + speed: radian 0 gives the rest position,
  // pi/2 gives the top.
  if (icon) icon->GetNode()->SetLocalPosition(rest + engine::Vec3(0, 1, 0) * (speed * std::sin(radian)));
}

// Positions authored as anchored positions reach the nodes at their first layout pass, which
// has not run when the panel first shows: lay out the chain from `top` down to `n` now.
void LayOutDownTo(engine::Node* top, engine::Node* n) {
  // Collected from `n` upwards, with `top` included. If `top` is not an ancestor, the walk ends at
  // the root; a null `n` gives an empty chain.
  std::vector<engine::Node*> chain;
  for (engine::Node* p = n; p; p = p->Parent()) {
    chain.push_back(p);
    if (p == top) break;
  }
  // Walks the chain backwards so that a parent is laid out before its child, whose anchored
  // position depends on the parent's rectangle.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto* rt = engine::ui::RectTransform::Of(*it)) rt->ApplyLayout();
}

}  // namespace

// ---- Wake and show ------------------------------------------------------------------------

BattlePanel::BuildingView BattlePanel::View(int type) {
  // The view holds copies of the member pointers: good for using the widgets, but assigning to a
  // view does not change the panel. Unknown types give an empty view.
  switch (type) {
    case CT::MainBase: return {mainBase, mainBaseLevel, mainBaseProgressBar};
    case CT::GoldBase: return {goldBase, goldBaseLevel, goldBaseProgressBar};
    case CT::FoodBase: return {foodBase, foodBaseLevel, foodBaseProgressBar};
    case CT::WoodBase: return {woodBase, woodBaseLevel, woodBaseProgressBar};
    case CT::MonsterTower: return {monsterTower, monsterTowerLevel, monsterTowerProgressBar};
    default: return {};
  }
}

// Finds the nodes first, then their widgets, then attaches the clicks, since each stage uses the
// pointers of the one before. A missing building is logged and stays null, and the later steps
// skip null pointers.
void BattlePanel::AwakeBuildings() {
  auto find = [this](const char* name) -> engine::Node* {
    engine::Node* n = bases ? bases->Find(name) : nullptr;
    if (!n) MDebug::LogError(std::string("BattlePanel: no building ") + name);
    return n;
  };
  mainBase = find("MainBaseButton");
  goldBase = find("GoldBaseButton");
  foodBase = find("FoodBaseButton");
  woodBase = find("WoodBaseButton");
  monsterTower = find("MonsterTowerButton");

  // A building's parts may sit one level down (a plate under the level text).
  auto child = [](engine::Node* building, const char* name) -> engine::Node* {
    if (!building) return nullptr;
    // A direct hit wins over a deeper one, so a nested node of the same name is used only when the
    // building has none itself.
    engine::Node* n = building->Find(name);
    return n ? n : building->FindInDescendants(name);
  };
  auto image = [&](engine::Node* b, const char* name) {
    engine::Node* n = child(b, name);
    return n ? n->GetComponent<engine::ui::Image>() : nullptr;
  };
  auto text = [&](engine::Node* b) {
    engine::Node* n = child(b, "Level");
    return n ? n->GetComponent<engine::ui::Text>() : nullptr;
  };
  auto bar = [&](engine::Node* b) {
    engine::Node* n = child(b, "ProgressBar");
    return n ? n->GetComponent<engine::ui::Slider>() : nullptr;
  };
  auto button = [&](engine::Node* n) { return n ? n->GetComponent<ButtonEffect>() : nullptr; };

  mainBaseIcon = image(mainBase, "Icon");
  monsterTowerIcon = image(monsterTower, "Icon");
  goldBaseIcon = image(goldBase, "IconButton");
  foodBaseIcon = image(foodBase, "IconButton");
  woodBaseIcon = image(woodBase, "IconButton");
  // Relies on the building types being consecutive numbers from MainBase to MonsterTower, as do
  // the other loops over them. The conditional expressions below pick the member itself as the
  // assignment target, because View returns copies.
  for (int type = CT::MainBase; type <= CT::MonsterTower; ++type) {
    engine::Node* b = View(type).building;
    (type == CT::MainBase       ? mainBaseLevel
     : type == CT::GoldBase     ? goldBaseLevel
     : type == CT::FoodBase     ? foodBaseLevel
     : type == CT::WoodBase     ? woodBaseLevel
                                : monsterTowerLevel) = text(b);
    (type == CT::MainBase       ? mainBaseProgressBar
     : type == CT::GoldBase     ? goldBaseProgressBar
     : type == CT::FoodBase     ? foodBaseProgressBar
     : type == CT::WoodBase     ? woodBaseProgressBar
                                : monsterTowerProgressBar) = bar(b);
  }

  mainBaseButton = button(mainBase);
  // This is the same node that carries the yield icon, so the clickable area and the tutorial
  // pointer's target move along when the icon bobs.
  goldButton = button(child(goldBase, "IconButton"));
  foodButton = button(child(foodBase, "IconButton"));
  woodButton = button(child(woodBase, "IconButton"));

  if (mainBaseButton) mainBaseButton->AddListener([this] { OnMainBaseClick(); }, false);
  // A resource building has two separate clicks: the building opens its level panel, while the
  // icon on it collects the yield.
  if (auto* b = button(goldBase)) b->AddListener([this] { OnGoldBaseClick(); }, false);
  if (auto* b = button(foodBase)) b->AddListener([this] { OnFoodBaseClick(); }, false);
  if (auto* b = button(woodBase)) b->AddListener([this] { OnWoodBaseClick(); }, false);
  if (auto* b = button(monsterTower)) b->AddListener([this] { OnMonsterTowerClick(); }, false);
  if (goldButton) goldButton->AddListener([this] { OnGetGoldYield(); }, false);
  if (foodButton) foodButton->AddListener([this] { OnGetFoodYield(); }, false);
  if (woodButton) woodButton->AddListener([this] { OnGetWoodYield(); }, false);
}

// Must run while the icons stand still, because whatever local position they have now is kept as
// their rest position. Called in mid-bob, it would shift the rest position by the current offset.
void BattlePanel::RememberYieldIcons() {
  // Rest positions, and where the HUD starts a collected resource's flight: the icon's place in
  // the panel, through the towers layer, its child, "Bases" and the building.
  auto rest = [this](engine::ui::Image* icon) {
    if (!icon) return engine::Vec3{};
    LayOutDownTo(t, icon->GetNode());
    return icon->GetNode()->LocalPosition();
  };
  goldBaseIconPosition = rest(goldBaseIcon);
  foodBaseIconPosition = rest(foodBaseIcon);
  woodBaseIconPosition = rest(woodBaseIcon);
  auto at = [](engine::Node* n) { return n ? n->LocalPosition() : engine::Vec3{}; };
  // Plain sums of local positions, so scale or rotation on a level in between would not be
  // counted. For example, a layer at (0, 100, 0), a building at (-200, 50, 0) and an icon at (0,
  // 40, 0) give (-200, 190, 0).
  const engine::Vec3 layer = at(towers) + at(towersChild) + at(bases);
  PlayerSystem::GoldBasePosition = layer + at(goldBase) + goldBaseIconPosition;
  PlayerSystem::FoodBasePosition = layer + at(foodBase) + foodBaseIconPosition;
  PlayerSystem::WoodBasePosition = layer + at(woodBase) + woodBaseIconPosition;
}

void BattlePanel::ShowBuildings() {

  Global::SetSprite(mainBaseIcon, Define::SpriteAtlas::Item, "mainbase", false);
  Global::SetSprite(goldBaseIcon, Define::SpriteAtlas::Item, "gold", false);
  Global::SetSprite(foodBaseIcon, Define::SpriteAtlas::Item, "food", false);
  Global::SetSprite(woodBaseIcon, Define::SpriteAtlas::Item, "wood", false);
  Global::SetSprite(monsterTowerIcon, Define::SpriteAtlas::Item, "monstertower", false);

  // Also leaves the opponent view and starts the upgrade timers. Training belongs to no single
  // building, so its timer is started separately.
  ShowBases();
  RestartRefreshMonsters();
}

// Picks up the tutorial at the stored step; steps not listed here show nothing from this method.
void BattlePanel::ShowBuildingGuide() {
  if (PlayerData::GuideType != Define::GuideType::Guide) return;
  switch (PlayerData::GuideStep) {
    case Define::GuideStep::CollectYieldDialog:
    case Define::GuideStep::LevelupMainBaseDialog:
      ShowGuide(false, nullptr);
      break;
    case Define::GuideStep::CollectGoldYield:
    case Define::GuideStep::CollectFoodYield:
    case Define::GuideStep::CollectWoodYield:
    case Define::GuideStep::LevelupMainBase:
      ShowGuide(true, GuideTarget(PlayerData::GuideStep));
      break;
    case Define::GuideStep::SpeedupMainBase:
      // While the upgrade runs, the pointer goes to the main base again. Once the flag is clear
      // there is nothing left to speed up, so the tutorial moves on to ClickTower and announces
      // the new step.
      if (PlayerData::MainBaseLevelMarkup) {
        ShowGuide(true, GuideTarget(Define::GuideStep::LevelupMainBase));
      } else {
        PlayerData::GuideStep = Define::GuideStep::ClickTower;
        PlayerSystem::OnRefreshGuideStep();
      }
      break;
    default:
      break;
  }
}

// Null has two meanings here: the step has no target, or its button was not found. Callers pass
// ShowGuide a separate flag so that it can tell them apart.
engine::Node* BattlePanel::GuideTarget(int step) const {
  switch (step) {
    case Define::GuideStep::CollectGoldYield: return goldButton ? goldButton->GetNode() : nullptr;
    case Define::GuideStep::CollectFoodYield: return foodButton ? foodButton->GetNode() : nullptr;
    case Define::GuideStep::CollectWoodYield: return woodButton ? woodButton->GetNode() : nullptr;
    case Define::GuideStep::LevelupMainBase: return mainBaseButton ? mainBaseButton->GetNode() : nullptr;
    default: return nullptr;
  }
}

// With `withTarget` set and a null target, the step is logged and no guide panel is opened, as
// there is nothing to point at.
void BattlePanel::ShowGuide(bool withTarget, engine::Node* target) {
  if (!withTarget) {
    Hooks::Call(Hooks::ShowGuidePanel, Define::GuideType::Guide);
  } else if (target) {
    Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::Guide, target);
  } else {
    MDebug::LogError("BattlePanel: the tutorial step " + std::to_string(PlayerData::GuideStep) + " has no target");
  }
}

// ---- Levels and bars ----------------------------------------------------------------------

void BattlePanel::ShowBases() {
  // From here on, building events may redraw the board again.
  isChallengedBasesShown = false;
  for (int type = CT::MainBase; type <= CT::MonsterTower; ++type) {
    if (auto* label = View(type).level) label->SetText("LV." + std::to_string(*Own(type).level));
  }
  // RefreshBases cancels a timer before starting it, so repeated calls of ShowBases do not stack
  // timers.
  for (int type = CT::MainBase; type <= CT::MonsterTower; ++type) RefreshBases(static_cast<ConditionType>(type));
}

void BattlePanel::ShowChallengedBases() {
  // Makes the two building event handlers return before they redraw, so a reply about the player's
  // own base cannot overwrite the opponent's levels.
  isChallengedBasesShown = true;
  for (int type = CT::MainBase; type <= CT::MonsterTower; ++type) {
    BuildingView v = View(type);
    if (v.level) v.level->SetText("LV." + std::to_string(OpponentLevel(type)));
    SetShown(v.bar, false);
    // A timer left running would show the player's upgrade bar over the opponent's building at its
    // next tick. An upgrade that ends meanwhile is noticed when ShowBases starts the timers again.
    CancelInvoke(TimerName(type));
  }
}

void BattlePanel::RefreshBases(ConditionType conditionType) {
  const int type = conditionType;
  const char* timer = TimerName(type);
  // Types that are not buildings stop here; for them Own returns null pointers, which the markup
  // test below would dereference.
  if (!timer) return;
  BuildingView v = View(type);
  OwnBuilding own = Own(type);
  // Comes before the markup test, so that a building whose upgrade is over loses its timer as well
  // as its bar.
  CancelInvoke(timer);
  if (!*own.markup) {
    SetShown(v.bar, false);
    return;
  }
  // Without its upgrade row the bar has no length; the timer still watches the finish time.
  SetShown(v.bar, ConditionRow(type, *own.level) != nullptr);
  InvokeRepeating(timer, 0, kTimerPeriod, [this, type] { RefreshBuilding(type); });
}

// Looks the row up on each call but logs a missing one once per building and level. Without that,
// a running timer would log ten times a second.
GlobalConfig::Ref<proto::ConditionReference> BattlePanel::ConditionRow(int type, int level) {
  auto row = GlobalConfig::GetConditionReference(type, level);
  if (!row) {
    // Type 3 at level 12 gives 3000012, unique while levels stay below a million. Training rows
    // share the same set under negative keys, so the two kinds do not collide.
    const long long key = static_cast<long long>(type) * 1'000'000 + level;
    if (missingRowsLogged.insert(key).second)
      MDebug::LogError("BattlePanel: no upgrade row for building " + std::to_string(type) + " level " +
                       std::to_string(level));
  }
  return row;
}

// One tick of a building's timer: updates the bar, and once the finish time is reached stops the
// timer and asks the server for the new state. The level itself is not raised here.
void BattlePanel::RefreshBuilding(int type) {
  OwnBuilding own = Own(type);
  BuildingView v = View(type);
  // Ends the timer when the upgrade flag was cleared between two ticks; the null test covers types
  // that are not buildings.
  if (!own.markup || !*own.markup) {
    SetShown(v.bar, false);
    CancelInvoke(TimerName(type));
    return;
  }
  const DateTime now = Now();
  if (auto row = ConditionRow(type, *own.level)) {
    SetShown(v.bar, true);
    if (v.bar) v.bar->SetValue(static_cast<float>(PlayerTimers::UpgradeProgress(row->time(), *own.time, now)));
  } else {
    SetShown(v.bar, false);
  }
  // Tested outside the row branch, so an upgrade without a row still gets its request.
  if (!PlayerTimers::UpgradeDue(*own.time, now)) return;
  // Stops the timer even if the request was sent earlier: nothing is left to watch until an event
  // calls RefreshBases again.
  CancelInvoke(TimerName(type));
  // One request per finished upgrade: a timer restarted by another building's reply before this
  // one's came back does not ask again.
  const int64_t finish = own.time->Milliseconds();
  if (refreshSentFor[static_cast<std::size_t>(type)] == finish) return;
  // Stored before sending, so that a reply handled inside the call can clear it through
  // ForgetRefresh without being overwritten afterwards.
  refreshSentFor[static_cast<std::size_t>(type)] = finish;
  PlayerSystem::SendRefreshBuilding(static_cast<ConditionType>(type));
}

// These named forms do the same as a timer tick for their building, including the request when the
// upgrade is due.
void BattlePanel::RefreshMainBase() { RefreshBuilding(CT::MainBase); }
void BattlePanel::RefreshGoldBase() { RefreshBuilding(CT::GoldBase); }
void BattlePanel::RefreshFoodBase() { RefreshBuilding(CT::FoodBase); }
void BattlePanel::RefreshWoodBase() { RefreshBuilding(CT::WoodBase); }
void BattlePanel::RefreshMonsterTower() { RefreshBuilding(CT::MonsterTower); }

// ---- Training -----------------------------------------------------------------------------

void BattlePanel::RestartRefreshMonsters() {
  // Replaces a timer that is still running, so there is one training timer at most.
  CancelInvoke(kRefreshMonsters);
  InvokeRepeating(kRefreshMonsters, 0, kTimerPeriod, [this] { RefreshMonsters(); });
}

void BattlePanel::RefreshMonsters() {
  // Read once, so that all units of this pass are judged against the same moment.
  const DateTime now = Now();
  // A copy: the request may be answered within the loop only in tests, but the list is the
  // hub's and a reply swaps it.
  const auto datas = MonsterSystem::PVPMonsterDatas;
  for (const auto& d : datas) {
    if (!d || !d->MonsterTrainMarkup) continue;
    auto row = GlobalConfig::GetConditionReference(d->MonsterId);
    if (!row) {
      // Monster 0 gives key -1 and monster 7 gives -8. The extra -1 keeps monster 0 out of the
      // buildings' range, which starts at zero.
      if (missingRowsLogged.insert(-static_cast<long long>(d->MonsterId) - 1).second)
        MDebug::LogError("BattlePanel: no training row for monster " + std::to_string(d->MonsterId));
      continue;
    }
    // Done once the unit's remaining time is zero or less (at once for a training time of 0);
    // a unit that has just started is not.
    if (!PlayerTimers::TrainDue(row->time(), d->MonsterTrainTime, now)) continue;
    // The copied list holds pointers, so this clears the mark on the shared record. It keeps the
    // next pass from asking again for the same unit.
    d->MonsterTrainMarkup = false;
    // Stops further ticks but not this loop, so several units that finish together each send their
    // request. PlayerSystem_EventRefreshTrainMonster starts the timer again for those still
    // training.
    CancelInvoke(kRefreshMonsters);
    PlayerSystem::SendRefreshMonster(d->MonsterId);
  }
}

// ---- Clicks -------------------------------------------------------------------------------

void BattlePanel::OpenBuilding(ConditionType conditionType) {
  // Building panels stay closed while either flag is set, whichever building was clicked.
  if (BattleSystem::IsEmbattle || BattleSystem::IsStartGame) return;
  UIManager::ShowPanel<BaseLevelPanel>(Define::UILayer::UI, PanelArgs{conditionType});
}

void BattlePanel::OnMainBaseClick() { OpenBuilding(CT::MainBase); }
void BattlePanel::OnGoldBaseClick() { OpenBuilding(CT::GoldBase); }
void BattlePanel::OnFoodBaseClick() { OpenBuilding(CT::FoodBase); }
void BattlePanel::OnWoodBaseClick() { OpenBuilding(CT::WoodBase); }
void BattlePanel::OnMonsterTowerClick() { OpenBuilding(CT::MonsterTower); }

void BattlePanel::OnGetGoldYield() {
  if (!CanCollect()) return;
  PlayerSystem::SendGetYield(proto::ItemType::Gold);
  // With time and radian both at 0, the icon rests for another 5 s and then starts its bob from
  // the rest position without a jump. Food and wood do the same with their own counters.
  goldTime = 0;
  goldRadian = 0;
  if (goldBaseIcon) goldBaseIcon->GetNode()->SetLocalPosition(goldBaseIconPosition);
}

void BattlePanel::OnGetFoodYield() {
  if (!CanCollect()) return;
  PlayerSystem::SendGetYield(proto::ItemType::Food);
  foodTime = 0;
  foodRadian = 0;
  if (foodBaseIcon) foodBaseIcon->GetNode()->SetLocalPosition(foodBaseIconPosition);
}

void BattlePanel::OnGetWoodYield() {
  if (!CanCollect()) return;
  PlayerSystem::SendGetYield(proto::ItemType::Wood);
  woodTime = 0;
  woodRadian = 0;
  if (woodBaseIcon) woodBaseIcon->GetNode()->SetLocalPosition(woodBaseIconPosition);
}

// Shared condition of the three collect clicks; when it fails, the click sends nothing and leaves
// the icon's bob alone.
bool BattlePanel::CanCollect() const {
  return BattleSystem::Battle == Define::Battle::PVE && !BattleSystem::IsEmbattle;
}

// ---- Yield icons --------------------------------------------------------------------------

void BattlePanel::RestYieldIcons() {
  // Uses the positions saved by RememberYieldIcons, which therefore has to run before this.
  if (goldBaseIcon) goldBaseIcon->GetNode()->SetLocalPosition(goldBaseIconPosition);
  if (foodBaseIcon) foodBaseIcon->GetNode()->SetLocalPosition(foodBaseIconPosition);
  if (woodBaseIcon) woodBaseIcon->GetNode()->SetLocalPosition(woodBaseIconPosition);
}

// Restarts the waits but keeps the radians, so a later bob continues from the phase it had
// reached.
void BattlePanel::ResetYieldTimes() {
  goldTime = 0;
  foodTime = 0;
  woodTime = 0;
  RestYieldIcons();
}

void BattlePanel::BobYieldIcons(float dt) {
  // Repeated on each call while the flag is set, so the icons stand still and wait the full 5 s
  // after it clears.
  if (BattleSystem::IsEmbattle) {
    ResetYieldTimes();
    return;
  }
  Bob(goldBaseIcon, goldBaseIconPosition, goldTime, goldRadian, dt, radianSpeed, speed);
  Bob(foodBaseIcon, foodBaseIconPosition, foodTime, foodRadian, dt, radianSpeed, speed);
  Bob(woodBaseIcon, woodBaseIconPosition, woodTime, woodRadian, dt, radianSpeed, speed);
}

// ---- Events -------------------------------------------------------------------------------

void BattlePanel::PlayerSystem_EventRefreshBuilding(ConditionType conditionType) {
  // Done before the opponent check: the stored finish time must go even when nothing is redrawn,
  // or it could block a needed request once the home base is back.
  ForgetRefresh(conditionType);
  // The opponent's base stays on the board until the door brings the home base back, which
  // redraws the player's own levels and restarts their timers then.
  if (isChallengedBasesShown) return;
  ShowBases();
  RefreshBases(conditionType);
}

void BattlePanel::PlayerSystem_EventBuildingSpeedup(ConditionType conditionType) {
  ForgetRefresh(conditionType);
  if (isChallengedBasesShown) return;
  RefreshBases(conditionType);
  ShowBases();
}

void BattlePanel::ForgetRefresh(int type) {
  // The type is used as an array index, and events may carry condition types that are not
  // buildings.
  if (type >= CT::MainBase && type <= CT::MonsterTower) refreshSentFor[static_cast<std::size_t>(type)] = kNoRefresh;
}

void BattlePanel::PlayerSystem_EventRefreshTrainMonster() { RestartRefreshMonsters(); }

void BattlePanel::PlayerSystem_EventRefreshYield(proto::ItemType, int) {
  switch (PlayerData::GuideStep) {
    case Define::GuideStep::CollectGoldYield:
    case Define::GuideStep::CollectFoodYield:
    case Define::GuideStep::CollectWoodYield:
      // Relies on the numeric order of the steps: adding one leads from one collect step to
      // whichever step follows it. The resource that arrived is not looked at.
      ++PlayerData::GuideStep;
      break;
    default:
      break;
  }
  PlayerSystem::SendGuideStep();
}

void BattlePanel::PlayerSystem_EventRefreshGuideStep() {
  if (PlayerData::GuideType != Define::GuideType::Guide) return;
  const int step = PlayerData::GuideStep;
  // A range test on the step numbers, so steps inserted between these two ends would be handled
  // here as well.
  if (step < Define::GuideStep::CollectYieldDialog || step > Define::GuideStep::LevelupMainBase) return;
  // Steps within the range that are not listed here open the guide without a target.
  const bool pointed = step == Define::GuideStep::CollectGoldYield || step == Define::GuideStep::CollectFoodYield ||
                       step == Define::GuideStep::CollectWoodYield || step == Define::GuideStep::LevelupMainBase;
  ShowGuide(pointed, GuideTarget(step));
}
