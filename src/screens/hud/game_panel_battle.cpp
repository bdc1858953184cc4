// The HUD during a battle and around it: start, countdown, loot preview, home again, the yield
// flight and the battle gains, the shake, the tutorial hints and the event table.
#include <random>
#include <string>

#include "battle/factory/yield_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "engine/log/log.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/services/sdk_manager.h"
#include "player/player_system.h"
#include "screens/hud/game_panel.h"
#include "screens/hud/hud_timings.h"
#include "screens/hud/tower_list_item.h"

namespace {
using namespace hudtiming;

void SetText(engine::ui::Text* text, const std::string& s) {
  if (text) text->SetText(s);
}
engine::Node* NodeOf(engine::ui::Text* text) { return text ? text->GetNode() : nullptr; }
}  // namespace

// The HUD's spotlights go through here, and `what` only names the target in the log. Callers may
// have moved the tutorial step already; a missing target does not undo that.
void GamePanel::ShowGuide(Define::GuideType type, engine::Node* target, const char* what) {
  if (!target) {
    MDebug::LogError(std::string("GamePanel: no tutorial target ") + what);
    return;
  }
  Hooks::Call(Hooks::ShowGuidePanelAt, type, target);
}

void GamePanel::ShowClickTowerGuide() { ShowGuide(Define::GuideType::Guide, FirstTowerRow(), "the first tower row"); }

void GamePanel::ShowGains() {
  SetText(addGoldText, Global::NumDispose(std::to_string(addGold)));
  SetText(addFoodText, Global::NumDispose(std::to_string(addFood)));
  SetText(addWoodText, Global::NumDispose(std::to_string(addWood)));
}

// ---- Per frame ---------------------------------------------------------------------------

void GamePanel::OnUpdate() {
  // The world panel is shown after the HUD and would cover it: the HUD stays just above it.
  if (engine::Node* parent = t->Parent()) {
    // Taking the world panel's index puts the HUD directly above it. With the HUD at 1 and
    // BattlePanel at 3, moving the HUD to 3 lets BattlePanel drop to 2; on the next frame the test
    // fails and nothing moves.
    engine::Node* world = parent->FindChild("BattlePanel");
    if (world && world->SiblingIndex() > t->SiblingIndex()) t->SetSiblingIndex(world->SiblingIndex());
  }

  // Past these guards the button's visibility is decided here each frame, over what SetEmbattle
  // set. The tower level is already known to be at least 2, so in effect the PVP monster count
  // decides.
  if (PlayerData::PVPGuide || BattleSystem::IsStartGame || PlayerData::MonsterTowerLevel < 2) return;
  if (BattleSystem::Battle != Define::Battle::PVE || !plunderStartButton) return;
  const bool shown = PlayerData::MonsterTowerLevel > 1 && MonsterSystem::GetPVPMonsterCount() > 0;
  plunderStartButton->SetActive(shown);
  // The hint waits until the player is back on the home view: a spotlight on a button that another
  // screen covers would show that screen and keep the player in it.
  if (shown && !isShowPVPGuide && !CoveredByScreen()) {
    isShowPVPGuide = true;
    PlayerData::PVPGuideStep = Define::PVPGuideStep::PlunderStart;
    ShowGuide(Define::GuideType::PVPGuide, plunderStartButton, "PlunderStartButton");
  }
}

bool GamePanel::CoveredByScreen() const {
  engine::Node* parent = t->Parent();
  if (!parent) return false;
  // Later siblings are drawn on top, so only those after the HUD count. OnUpdate has by then
  // lifted the HUD over BattlePanel, which would otherwise count as a cover while active.
  for (std::size_t i = static_cast<std::size_t>(t->SiblingIndex()) + 1; i < parent->ChildCount(); ++i)
    if (parent->Child(i)->ActiveSelf()) return true;
  return false;
}

// ---- Battle ------------------------------------------------------------------------------

void GamePanel::BattleSystem_EventStartGame() {
  // PVP leaves the gain labels alone: they hold the loot preview written by
  // BattleSystem_EventShowCanGetResources. PVE counts its gains from zero.
  if (BattleSystem::Battle == Define::Battle::PVP) {
    countdown = kCountdown;
    SDKManager::GetInstance()->SetAnalytics("start_pvp");
  } else {
    addGold = addFood = addWood = 0;
    ShowGains();
    SlideGains(-kOffscreen);
    SlideY(NodeOf(wave), wavePositionY - kOffscreen);
    countdown = kCountdown;
    SDKManager::GetInstance()->SetAnalytics("start_custom_" + std::to_string(PlayerData::CurrentCustom));
  }
  SlideY(NodeOf(countdownText), countdownPositionY - kOffscreen);
  SetText(countdownText, Global::ConvertToTimeString(countdown, false));
  // A timer left from an earlier battle must go first, or two could run at once and the countdown
  // would drop by 2 each second.
  CancelInvoke("RefreshCountdown");
  InvokeRepeating("RefreshCountdown", 0, 1, [this] { RefreshCountdown(); });
  if (PlayerData::GuideStep > Define::GuideStep::LevelupTower) SlideY(quitButton, quitPositionY - kOffscreen);
  SlideY(NodeOf(weight), diamondPositionY);
  SlideCounters(kOffscreen);
  SlideButtons(kButtonsOut);
}

void GamePanel::RefreshCountdown() {
  // Shows the value, then lowers it, so 0 is shown as well. From 300 the first tick shows 300, and
  // the 301st, 300 seconds later, shows 0, lowers it to -1, stops the timer and reports the
  // timeout. The timer is started in PVE as well, so OnPVPCountdownTimeout is reached from there
  // too.
  SetText(countdownText, Global::ConvertToTimeString(countdown < 0 ? 0 : countdown, false));
  --countdown;
  if (countdown < 0) {
    CancelInvoke("RefreshCountdown");
    BattleSystem::OnPVPCountdownTimeout();
  }
}

void GamePanel::BattleSystem_EventShowCanGetResources() {
  // Only a preview: the amounts go straight to the labels while addGold, addFood and addWood keep
  // their values, so the next ShowGains replaces the text. The full time is shown, but this
  // handler starts no timer; BattleSystem_EventStartGame does.
  countdown = kCountdown;
  SetText(addGoldText, Global::NumDispose(std::to_string(ChallengeData::AddGold)));
  SetText(addFoodText, Global::NumDispose(std::to_string(ChallengeData::AddFood)));
  SetText(addWoodText, Global::NumDispose(std::to_string(ChallengeData::AddWood)));
  SlideGains(-kOffscreen);
  SlideY(NodeOf(countdownText), countdownPositionY - kOffscreen);
  SetText(countdownText, Global::ConvertToTimeString(countdown, false));
}

void GamePanel::BattleSystem_EventResetGame() {
  addGold = addFood = addWood = 0;
  ShowGains();
  countdown = kCountdown;
  // Brings back what the battle slid. The counters, the weight and the button group are not moved
  // here; SetEmbattle places them when the door opens.
  SlideY(NodeOf(wave), wavePositionY);
  SlideGains(0);
  SlideY(NodeOf(countdownText), countdownPositionY);
  SlideY(quitButton, quitPositionY);
  CancelInvoke("RefreshCountdown");
  // The next layout tap enters the placement mode whichever of this and the door's open
  // comes first (the open's SetEmbattle leaves the flag set as well).
  isEmbattle = true;
  SetText(levelText, "");
  SetText(wave, "");
  RefreshResources();
  ShowLevel();
  ShowTowers();
  if (waveStartButton) waveStartButton->SetActive(true);
  if (embattleButton) embattleButton->SetActive(true);
}

// ---- Resources ---------------------------------------------------------------------------

void GamePanel::PlayerSystem_EventRefreshYield(proto::ItemType itemType, int addCount) {
  engine::Node* counter = nullptr;
  engine::Vec3 start;
  switch (itemType) {
    case proto::ItemType::Gold: counter = gold, start = PlayerSystem::GoldBasePosition; break;
    case proto::ItemType::Food: counter = food, start = PlayerSystem::FoodBasePosition; break;
    case proto::ItemType::Wood: counter = wood, start = PlayerSystem::WoodBasePosition; break;
    default: return;
  }
  if (!counter) return;
  engine::Node* icon = counter->FindChild("Icon");
  auto* factory = ItemFactory::Live("yield flight");
  if (!factory) return;
  // The icon's position is relative to its counter, and the counter's to its own parent, so both
  // are passed. A counter without an icon passes a zero offset.
  factory->CreateItem(itemType, addCount, t, start, counter->LocalPosition(),
                      icon ? icon->LocalPosition() : engine::Vec3{});
}

void GamePanel::PlayerSystem_EventRefreshItem(proto::ItemType itemType, int addCount) {
  // The counters are refreshed for every item type; the battle gains add up for gold, food and
  // wood only. With addGold at 120, a gold item of 30 makes it 150, and ShowGains rewrites the
  // labels.
  RefreshResources();
  switch (itemType) {
    case proto::ItemType::Gold: addGold += addCount; break;
    case proto::ItemType::Food: addFood += addCount; break;
    case proto::ItemType::Wood: addWood += addCount; break;
    default: return;
  }
  ShowGains();
}

engine::Routine GamePanel::ShakeScreen() {
  // The panel turns about the view axis only; a flat screen has no tilt about the vertical.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) {
    (void)unit(random);
    // The draw lies between 0 and 1, so the angle lies between -1 and 2 and leans to the positive
    // side: a draw of 0.5 gives 0.5. One draw is thrown away each turn, so the angle takes the
    // second of each pair.
    t->SetLocalRotation(3 * unit(random) - 1);
    co_await engine::WaitSeconds{kShakeTurn};
  }
  // Each turn sets the rotation outright, so without this the panel would stay tilted at the last
  // angle.
  t->SetLocalRotation(0);
  co_await engine::WaitSeconds{kShakeRest};
}

// ---- Doors, boards and the tutorial ------------------------------------------------------

void GamePanel::PlayerSystem_EventOpenDoor(Define::Door door) {
  // Plunder goes in with the flag true, other doors with false, which in PVE lays out the home
  // view and leaves the flag true for the next tap.
  isEmbattle = door == Define::Door::Plunder;
  SetEmbattle();
}

void GamePanel::CheckPVPGuide() {
  // Nothing is shown unless the step is exactly ChallengeStart, so both board handlers can call
  // this without a check of their own.
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::ChallengeStart)
    ShowGuide(Define::GuideType::PVPGuide, challengeStartButton, "ChallengeStartButton");
}

void GamePanel::BattleSystem_EventInitPVETowers() {
  ShowLevel();
  ShowWave(0);
  if (level) level->SetActive(true);
  CheckPVPGuide();
}

void GamePanel::BattleSystem_EventInitPVPTowers() {
  ShowTowers();
  if (level) level->SetActive(false);
  CheckPVPGuide();
}

void GamePanel::PlayerSystem_EventRefreshGuideStep() {
  if (PlayerData::GuideType != Define::GuideType::Guide) return;
  switch (PlayerData::GuideStep) {
    case Define::GuideStep::ClickTower: ShowClickTowerGuide(); break;
    case Define::GuideStep::WaveStart: ShowGuide(Define::GuideType::Guide, waveStartButton, "WaveStartButton"); break;
    case Define::GuideStep::PlaceTower: ShowGuide(Define::GuideType::Guide, towerSceneMask, "TowerSceneMask"); break;
    default: break;
  }
}

void GamePanel::PlayerSystem_EventKeepEmbattle() {
  // SendKeepEmbattle is called outside the tutorial too, so the event moves the tutorial only
  // while its step is Battle.
  if (PlayerData::GuideType == Define::GuideType::Guide && PlayerData::GuideStep == Define::GuideStep::Battle)
    PlayerSystem::SendGuideStep();
}

void GamePanel::OnRegEvent() {
  using BS = BattleSystem;
  using PS = PlayerSystem;
  BS::EventRefreshWave.Subscribe(this, [this](int w) { ShowWave(w); });
  PS::EventShakeScreen.Subscribe(this, [this] {
    if (t->ActiveInHierarchy()) StartRoutine(ShakeScreen());
  });
  BS::EventStartGame.Subscribe(this, [this] { BattleSystem_EventStartGame(); });
  BS::EventResetGame.Subscribe(this, [this] { BattleSystem_EventResetGame(); });
  // This handler and the similar ones below drop their arguments: RefreshResources reads the
  // totals from PlayerData, which must be up to date before the event is raised.
  PS::EventRefreshTower.Subscribe(this, [this](std::shared_ptr<TowerData>) { RefreshResources(); });
  PS::EventRefreshBuilding.Subscribe(this, [this](PS::ConditionType) { RefreshResources(); });
  PS::EventBuildingSpeedup.Subscribe(this, [this](PS::ConditionType) { RefreshResources(); });
  PS::EventTowerSpeedup.Subscribe(this, [this] { RefreshResources(); });
  PS::EventMonsterSpeedup.Subscribe(this, [this] { RefreshResources(); });
  PS::EventRefreshResources.Subscribe(this, [this] { RefreshResources(); });
  PS::EventGetChapterReward.Subscribe(this, [this](std::shared_ptr<const proto::S2CGetChapterReward>) { RefreshResources(); });
  PS::EventRefreshYield.Subscribe(this, [this](proto::ItemType i, int n) { PlayerSystem_EventRefreshYield(i, n); });
  PS::EventRefreshItem.Subscribe(this, [this](proto::ItemType i, int n) { PlayerSystem_EventRefreshItem(i, n); });
  PS::EventShowWeight.Subscribe(this, [this] { ShowWeight(); });
  PS::EventOpenDoor.Subscribe(this, [this](Define::Door d) { PlayerSystem_EventOpenDoor(d); });
  BS::EventInitPVETowers.Subscribe(this, [this] { BattleSystem_EventInitPVETowers(); });
  BS::EventInitPVPTowers.Subscribe(this, [this] { BattleSystem_EventInitPVPTowers(); });
  PS::EventChangeCustom.Subscribe(this, [this] { ShowLevel(); });
  // Stops the ticking only; the label and `countdown` keep their last values.
  BS::EventStopPVPCountdown.Subscribe(this, [this] { CancelInvoke("RefreshCountdown"); });
  BS::EventShowCanGetResources.Subscribe(this, [this] { BattleSystem_EventShowCanGetResources(); });
  PS::EventRefreshGuideStep.Subscribe(this, [this] { PlayerSystem_EventRefreshGuideStep(); });
  PS::EventKeepEmbattle.Subscribe(this, [this] { PlayerSystem_EventKeepEmbattle(); });
}

void GamePanel::OnUnregEvent() {
  using BS = BattleSystem;
  using PS = PlayerSystem;
  // The handlers capture this, so each event subscribed in OnRegEvent must also be listed here, or
  // it could call into a panel that has gone. UnsubscribeOwner takes the same pointer that was
  // given to Subscribe.
  BS::EventRefreshWave.UnsubscribeOwner(this);
  PS::EventShakeScreen.UnsubscribeOwner(this);
  BS::EventStartGame.UnsubscribeOwner(this);
  BS::EventResetGame.UnsubscribeOwner(this);
  PS::EventRefreshTower.UnsubscribeOwner(this);
  PS::EventRefreshBuilding.UnsubscribeOwner(this);
  PS::EventBuildingSpeedup.UnsubscribeOwner(this);
  PS::EventTowerSpeedup.UnsubscribeOwner(this);
  PS::EventMonsterSpeedup.UnsubscribeOwner(this);
  PS::EventRefreshResources.UnsubscribeOwner(this);
  PS::EventGetChapterReward.UnsubscribeOwner(this);
  PS::EventRefreshYield.UnsubscribeOwner(this);
  PS::EventRefreshItem.UnsubscribeOwner(this);
  PS::EventShowWeight.UnsubscribeOwner(this);
  PS::EventOpenDoor.UnsubscribeOwner(this);
  BS::EventInitPVETowers.UnsubscribeOwner(this);
  BS::EventInitPVPTowers.UnsubscribeOwner(this);
  PS::EventChangeCustom.UnsubscribeOwner(this);
  BS::EventStopPVPCountdown.UnsubscribeOwner(this);
  BS::EventShowCanGetResources.UnsubscribeOwner(this);
  PS::EventRefreshGuideStep.UnsubscribeOwner(this);
  PS::EventKeepEmbattle.UnsubscribeOwner(this);
}
