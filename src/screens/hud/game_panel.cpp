/*
 * Binds the battle HUD's widgets by path, then lays them out for the home view, tower placement or
 * PVP by sliding groups between remembered Y places and an offset from them. OnAwake fills the
 * node pointers, and OnShow reads the places before its first SetEmbattle, since the slides are
 * computed from them. SetEmbattle takes the board from BattleSystem::Battle and, in PVE, the mode
 * from isEmbattle, which it flips on the way. Button taps pass on to BattleSystem and
 * PlayerSystem, move the tutorial step where it waits for that tap, and open or close its overlay.
 */
#include "screens/hud/game_panel.h"

#include "screens/door/door_panel.h"

#include <string>

#include "battle/factory/yield_factories.h"
#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/tower/tower.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/content/global_pools.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/popups/notice_panel.h"
#include "framework/services/sound_manager.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/common/row_list.h"
#include "screens/door/door_panel.h"
#include "screens/hud/hud_timings.h"
#include "screens/hud/pvp_monster_list_item.h"
#include "screens/hud/tower_info.h"
#include "screens/hud/tower_list_item.h"
#include "screens/levels/custom_panel.h"
#include "screens/login/screen_parts.h"
#include "screens/pvp/challenged_info_panel.h"
#include "screens/pvp/plunder_panel.h"
#include "screens/shop/setup_panel.h"
#include "screens/shop/shop_panel.h"
#include "screens/training/train_monster_panel.h"

namespace {
constexpr const char* kOwner = "GamePanel";
using namespace hudtiming;

// A missing child is logged here and left null, which is why the rest of the panel checks its
// pointers before use. A null root counts as missing too.
engine::Node* Node(engine::Node* root, const char* path) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  if (!n) engine::log::Error(std::string(kOwner) + ": no " + path);
  return n;
}

float Y(engine::Node* n) { return n ? n->LocalPosition().y : 0; }

void SetText(engine::ui::Text* text, const std::string& s) {
  if (text) text->SetText(s);
}

void SetShown(engine::Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace

void GamePanel::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  towerSceneMask = Node(t, "TowerSceneMask");
  diamond = Node(t, "Diamond");
  gold = Node(t, "Gold");
  food = Node(t, "Food");
  wood = Node(t, "Wood");
  diamondIcon = screenparts::Child<Image>(t, "Diamond/Icon", kOwner);
  goldIcon = screenparts::Child<Image>(t, "Gold/Icon", kOwner);
  foodIcon = screenparts::Child<Image>(t, "Food/Icon", kOwner);
  woodIcon = screenparts::Child<Image>(t, "Wood/Icon", kOwner);
  diamondText = screenparts::Child<Text>(t, "Diamond/Text", kOwner);
  goldText = screenparts::Child<Text>(t, "Gold/Text", kOwner);
  foodText = screenparts::Child<Text>(t, "Food/Text", kOwner);
  woodText = screenparts::Child<Text>(t, "Wood/Text", kOwner);
  weight = screenparts::Child<Text>(t, "Weight", kOwner);
  addGoldNode = Node(t, "AddGold");
  addFoodNode = Node(t, "AddFood");
  addWoodNode = Node(t, "AddWood");
  addGoldIcon = screenparts::Child<Image>(t, "AddGold/Icon", kOwner);
  addFoodIcon = screenparts::Child<Image>(t, "AddFood/Icon", kOwner);
  addWoodIcon = screenparts::Child<Image>(t, "AddWood/Icon", kOwner);
  addGoldText = screenparts::Child<Text>(t, "AddGold/Text", kOwner);
  addFoodText = screenparts::Child<Text>(t, "AddFood/Text", kOwner);
  addWoodText = screenparts::Child<Text>(t, "AddWood/Text", kOwner);
  level = Node(t, "Level");
  levelTitle = screenparts::Child<Text>(t, "Level/Title", kOwner);
  levelText = screenparts::Child<Text>(t, "Level/Text", kOwner);
  wave = screenparts::Child<Text>(t, "Wave", kOwner);
  countdownText = screenparts::Child<Text>(t, "Countdown", kOwner);
  trainMonsterImage = screenparts::Child<Image>(t, "TrainMonsterButton", kOwner);
  trainMonsterText = screenparts::Child<Text>(t, "TrainMonsterButton/Text", kOwner);
  waveStartText = screenparts::Child<Text>(t, "WaveStartButton/Text", kOwner);
  plunderStartText = screenparts::Child<Text>(t, "PlunderStartButton/Text", kOwner);
  customText = screenparts::Child<Text>(t, "CustomButton/Text", kOwner);
  challengeStartText = screenparts::Child<Text>(t, "ChallengeStartButton/Text", kOwner);
  embattleText = screenparts::Child<Text>(t, "EmbattleButton/Text", kOwner);
  buttons = Node(t, "Mask/Buttons");
  destroyText = screenparts::Child<Text>(t, "Mask/Buttons/DestroyButton/Text", kOwner);
  resetText = screenparts::Child<Text>(t, "Mask/Buttons/ResetButton/Text", kOwner);
  pvpMonsterContent = Node(t, "PVPMonsters/ScrollView/Viewport/Content");
  towerContent = Node(t, "Towers/ScrollView/Viewport/Content");
  if (engine::Node* info = Node(t, "TowerInfo")) towerInfo = info->AddComponent<TowerInfo>();

  challengedInfoButton = Node(t, "ChallengedInfoButton");
  trainMonsterButton = Node(t, "TrainMonsterButton");
  waveStartButton = Node(t, "WaveStartButton");
  plunderStartButton = Node(t, "PlunderStartButton");
  customButton = Node(t, "CustomButton");
  setupButton = Node(t, "SetupButton");
  shopButton = Node(t, "ShopButton");
  quitButton = Node(t, "QuitButton");
  challengeStartButton = Node(t, "ChallengeStartButton");
  embattleButton = Node(t, "EmbattleButton");
  destroyButton = Node(t, "Mask/Buttons/DestroyButton");
  resetButton = Node(t, "Mask/Buttons/ResetButton");

  using screenparts::Bind;
  Bind(t, "ChallengedInfoButton", kOwner, [] { UIManager::ShowPanel<ChallengedInfoPanel>(); });
  Bind(t, "TrainMonsterButton", kOwner, [] {
    UIManager::ShowPanel<TrainMonsterPanel>({static_cast<int>(Define::OpenTrainMonsterType::None)});
  });
  Bind(t, "WaveStartButton", kOwner, [this] { OnWaveStartClick(); });
  Bind(t, "PlunderStartButton", kOwner, [this] { OnPlunderStartClick(); });
  Bind(t, "CustomButton", kOwner, [] { UIManager::ShowPanel<CustomPanel>(); });
  Bind(t, "SetupButton", kOwner, [] { UIManager::ShowPanel<SetupPanel>(); });
  Bind(t, "ShopButton", kOwner, [] { UIManager::ShowPanel<ShopPanel>(); });
  Bind(t, "QuitButton", kOwner, [] { UIManager::ShowPanel<NoticePanel>(Define::UILayer::Top); });
  Bind(t, "ChallengeStartButton", kOwner, [this] { OnChallengeStartClick(); });
  Bind(t, "EmbattleButton", kOwner, [this] { OnEmbattleClick(); });
  // The argument is one below the count: with a TowerCount of 4 it passes 3. The count is read at
  // the tap, not when the button is bound.
  Bind(t, "Mask/Buttons/DestroyButton", kOwner, [] { BattleSystem::OnDestroyTower(BattleSystem::TowerCount - 1); });
  Bind(t, "Mask/Buttons/ResetButton", kOwner, [] {
    BattleSystem::OnResetTower();
    PlayerSystem::SendKeepEmbattle(true);
  });
}

void GamePanel::OnShow(const PanelArgs&) {
  Global::SetSprite(trainMonsterImage, "item", "monstertower", false);
  SetText(trainMonsterText, Global::LanguageText(28));
  SetText(waveStartText, Global::LanguageText(1));
  SetText(plunderStartText, Global::LanguageText(57));
  SetText(customText, Global::LanguageText(86));

  // The authored places, read once: shown again later, the groups may be mid-slide. They reach
  // the nodes at the first layout pass, which has not run when the panel first shows.
  if (!positionsRead) RememberPositions();
  positionsRead = true;

  Global::SetSprite(diamondIcon, "item", "diamond", false);
  Global::SetSprite(goldIcon, "item", "gold", false);
  Global::SetSprite(foodIcon, "item", "food", false);
  Global::SetSprite(woodIcon, "item", "wood", false);
  Global::SetSprite(addGoldIcon, "item", "gold", false);
  Global::SetSprite(addFoodIcon, "item", "food", false);
  Global::SetSprite(addWoodIcon, "item", "wood", false);

  CreateObjectPool();

  // Cleared so that in PVE SetEmbattle lays out the home view. That call leaves the flag true, so
  // the first tap on the embattle button enters placement.
  isEmbattle = false;
  SetText(levelText, "");
  SetText(wave, "");
  RefreshResources();
  ShowLevel();
  ShowTowers();
  SetEmbattle();
  SetButtons();

  UIManager::ShowPanel<DoorPanel>(Define::UILayer::Top);

  // Takes up a tutorial that stands at one of these steps when the panel is shown; other steps
  // open no overlay from here. ClickTower is delayed by 0.5 s, and its target row is looked up
  // only when the delay ends.
  switch (PlayerData::GuideStep) {
    case Define::GuideStep::ClickTower: Invoke("ShowClickTowerGuide", 0.5, [this] { ShowClickTowerGuide(); }); break;
    // OnWaveStartClick leaves the step at Battle, so a panel shown again at that step points at
    // the start button once more.
    case Define::GuideStep::Battle: ShowGuide(Define::GuideType::Guide, waveStartButton, "WaveStartButton"); break;
    case Define::GuideStep::EmbattleTower: ShowGuide(Define::GuideType::Guide, embattleButton, "EmbattleButton"); break;
    default: break;
  }
}

// Applies the layout from the panel downwards, since a child's place depends on its parent's
// rectangle, and then records the Y values. The button group sits one level deeper, under Mask, so
// it comes last. The weight label has no recorded place because it borrows the diamond counter's.
void GamePanel::RememberPositions() {
  auto LayOut = [](engine::Node* n) {
    if (auto* rt = engine::ui::RectTransform::Of(n)) rt->ApplyLayout();
  };
  LayOut(t);
  for (std::size_t i = 0; i < t->ChildCount(); ++i) LayOut(t->Child(i));
  if (engine::Node* mask = t->FindChild("Mask")) LayOut(mask);
  if (buttons) LayOut(buttons);
  diamondPositionY = Y(diamond);
  goldPositionY = Y(gold);
  foodPositionY = Y(food);
  woodPositionY = Y(wood);
  wavePositionY = Y(wave ? wave->GetNode() : nullptr);
  addGoldPositionY = Y(addGoldNode);
  addFoodPositionY = Y(addFoodNode);
  addWoodPositionY = Y(addWoodNode);
  countdownPositionY = Y(countdownText ? countdownText->GetNode() : nullptr);
  quitPositionY = Y(quitButton);
}

// ---- Buttons -----------------------------------------------------------------------------

void GamePanel::OnWaveStartClick() {
  // The quit button is not in this list and stays visible in battle. BattleSystem_EventResetGame
  // turns the wave start and embattle buttons on again; the others come back through SetEmbattle.
  for (engine::Node* n : {challengedInfoButton, embattleButton, trainMonsterButton, plunderStartButton,
                          waveStartButton, customButton, setupButton, shopButton, buttons})
    SetShown(n, false);
  PlayerSystem::SendKeepEmbattle(false);
  BattleSystem::OnStartGame();
  SoundManager::Music(Define::Sound::PVEBackMusic);
  // From WaveStart the step moves on to Battle; when it is already Battle, only the overlay closes
  // and the step stays. PlayerSystem_EventKeepEmbattle sends the step on while it stands at
  // Battle.
  if (PlayerData::GuideStep == Define::GuideStep::WaveStart) {
    PlayerData::GuideStep = Define::GuideStep::Battle;
    Hooks::Call(Hooks::CloseGuidePanel);
  } else if (PlayerData::GuideStep == Define::GuideStep::Battle) {
    Hooks::Call(Hooks::CloseGuidePanel);
  }
}

void GamePanel::OnChallengeStartClick() {
  BattleSystem::OnStartGame();
  SetShown(challengeStartButton, false);
  // The tutorial moves from the start button to the first monster row, which FillPVPMonsters
  // provided when the PVP layout was set. With an empty list ShowGuide only logs, though the step
  // has moved.
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::ChallengeStart) {
    PlayerData::PVPGuideStep = Define::PVPGuideStep::PVPMonster;
    engine::Node* first = pvpMonsterList.empty() ? nullptr : pvpMonsterList.front()->GetNode();
    ShowGuide(Define::GuideType::PVPGuide, first, "the first PVP monster row");
  }
}

void GamePanel::OnEmbattleClick() {
  SetEmbattle();
  if (PlayerData::GuideStep == Define::GuideStep::EmbattleTower) {
    PlayerData::GuideStep = Define::GuideStep::ChoiceTower;
    ShowGuide(Define::GuideType::Guide, FirstTowerRow(), "the first tower row");
  }
}

void GamePanel::OnPlunderStartClick() {
  // The step moves to Matching before PlunderPanel is shown, so that panel finds the new step, and
  // the overlay is closed so that it does not lie over it.
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::PlunderStart) {
    PlayerData::PVPGuideStep = Define::PVPGuideStep::Matching;
    Hooks::Call(Hooks::CloseGuidePanel);
  }
  UIManager::ShowPanel<PlunderPanel>();
}

// ---- Placement mode ----------------------------------------------------------------------

void GamePanel::SlideY(engine::Node* n, float y) {
  if (!n) return;
  // The running tween goes first: two tweens on one node would both write its position, and a
  // quick change of mode could end at the wrong place.
  engine::tween::Kill(n);
  engine::tween::DOLocalMoveY(n, y, kSlide);
}

void GamePanel::SlideButtons(float x) {
  // Stops the last slide through its stored handle, so a quick second tap does not leave two
  // tweens pulling the group to opposite sides.
  if (tweener) tweener.Kill();
  if (buttons) tweener = engine::tween::DOLocalMoveX(buttons, x, kButtonsSlide);
}

// Offsets are taken from the remembered places, not the current ones, so repeated calls do not add
// up: a remembered 500 with dy 80 gives 580 each time, and dy 0 brings it back to 500.
void GamePanel::SlideCounters(float dy) {
  SlideY(diamond, diamondPositionY + dy);
  SlideY(gold, goldPositionY + dy);
  SlideY(food, foodPositionY + dy);
  SlideY(wood, woodPositionY + dy);
}

void GamePanel::SlideGains(float dy) {
  SlideY(addGoldNode, addGoldPositionY + dy);
  SlideY(addFoodNode, addFoodPositionY + dy);
  SlideY(addWoodNode, addWoodPositionY + dy);
}

void GamePanel::PlaceQuitButton(float y) {
  if (!quitButton) return;
  // Unlike the slides this is a jump, so a tween still running on the button must be stopped, or
  // it would move the button away again.
  engine::tween::Kill(quitButton);
  const engine::Vec3 p = quitButton->LocalPosition();
  quitButton->SetLocalPosition({p.x, y, 0});
}

void GamePanel::SetEmbattle() {
  // The flag goes out before it is flipped: in PVE, true means placement is being entered and
  // false means the home view.
  BattleSystem::OnEmbattle(isEmbattle);
  engine::Node* weightNode = weight ? weight->GetNode() : nullptr;
  const float up = kOffscreen;
  // The PVP layout does not depend on isEmbattle and returns without flipping it. It hides the
  // home and placement buttons and leaves the challenge start button and the monster rows.
  if (BattleSystem::Battle == Define::Battle::PVP) {
    SetText(challengeStartText, Global::LanguageText(59));
    SlideY(weightNode, diamondPositionY);
    SlideCounters(up);
    SetShown(buttons, false);
    SetShown(embattleButton, false);
    SetText(weight, "");
    SetText(levelText, "");
    SetText(wave, "");
    for (engine::Node* n : {challengedInfoButton, trainMonsterButton, plunderStartButton, waveStartButton,
                            customButton, setupButton, shopButton})
      SetShown(n, false);
    SetShown(challengeStartButton, true);
    // The test relies on the enum's order: the quit button is moved by the offset only once the
    // step is past LevelupTower. BattleSystem_EventStartGame uses the same test.
    if (PlayerData::GuideStep > Define::GuideStep::LevelupTower) PlaceQuitButton(quitPositionY - up);
    FillPVPMonsters();
    return;
  }

  if (buttons && !buttons->ActiveSelf()) buttons->SetActive(true);
  SetShown(embattleButton, true);
  // isEmbattle names the layout to enter now and, once flipped, the one the next tap will enter.
  // Starting from false: home view, flag true; the next tap gives placement, flag false; the one
  // after that gives the home view again.
  if (isEmbattle) {
    isEmbattle = false;
    SetText(embattleText, Global::LanguageText(13));
    // The weight label takes the place the counters leave, using the diamond's Y. In the home view
    // it goes out by the same offset as they come back.
    SlideY(weightNode, diamondPositionY);
    SlideCounters(up);
    SlideButtons(kButtonsIn);
    for (engine::Node* n : {challengedInfoButton, trainMonsterButton, plunderStartButton, customButton, setupButton,
                            shopButton})
      SetShown(n, false);
  } else {
    isEmbattle = true;
    SetText(embattleText, Global::LanguageText(12));
    SlideY(weightNode, diamondPositionY + up);
    SlideCounters(0);
    SlideButtons(kButtonsOut);
    PlayerSystem::OnRefreshTower(PlayerSystem::SelectTower);
    PlayerSystem::SendKeepEmbattle(false);
    for (engine::Node* n : {challengedInfoButton, trainMonsterButton, plunderStartButton, customButton, setupButton,
                            shopButton})
      SetShown(n, true);
  }
  // Present in both PVE modes, so it is in neither list above.
  SetShown(waveStartButton, true);
  SetShown(challengeStartButton, false);
  PlaceQuitButton(quitPositionY);
  for (PVPMonsterListItem* row : pvpMonsterList) SetShown(row->GetNode(), false);
}

void GamePanel::FillPVPMonsters() {
  screens::ShowRows(pvpMonsterList, {kOwner, Define::UI::PVPMonsterListItem, pvpMonsterContent},
                    MonsterSystem::PVPMonsterDatas, [](const auto& data) { return data && data->MonsterCount > 0; });
}

// ---- Texts -------------------------------------------------------------------------------

void GamePanel::ShowWave(int w) {
  const int count = GlobalConfig::GetWaveCount(PlayerData::CurrentCustom);
  // The shown number is capped at the wave count: with 10 waves, 3 reads 3/10 and 11 reads 10/10.
  SetText(wave, Global::LanguageText(15) + "  " + std::to_string(w < count ? w : count) + "/" + std::to_string(count));
}

void GamePanel::ShowLevel() {
  SetText(levelTitle, Global::LanguageText(14));
  SetText(levelText, std::to_string(PlayerData::CurrentCustom));
}

int GamePanel::WeightInUse() {
  int sum = 0;
  // Adds up the towers whose reference still resolves and whose TowerIndex is 0 or more; one
  // without a reference row adds nothing. Weights 3 and 5, with a third tower at index -1, give 8.
  for (const auto& ref : BattleSystem::Towers) {
    Tower* tower = ref.Get();
    if (!tower || tower->TowerIndex < 0) continue;
    if (tower->TowerData && tower->TowerData->Reference) sum += tower->TowerData->Reference->weight();
  }
  return sum;
}

int GamePanel::WeightCapacity() {
  auto row = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::BuildingType::MainBase,
                                                     PlayerData::MainBaseLevel);
  return row ? row->tower_weight() : 0;
}

void GamePanel::ShowWeight() { SetText(weight, std::to_string(WeightInUse()) + "/" + std::to_string(WeightCapacity())); }

void GamePanel::RefreshResources() {
  SetText(diamondText, Global::NumDispose(std::to_string(PlayerData::Diamond)));
  SetText(goldText, Global::NumDispose(std::to_string(PlayerData::Gold)));
  SetText(foodText, Global::NumDispose(std::to_string(PlayerData::Food)));
  SetText(woodText, Global::NumDispose(std::to_string(PlayerData::Wood)));
}

// ---- Tower list --------------------------------------------------------------------------

void GamePanel::ShowTowers() {
  // PVP lists ChallengedTowerDatas and selects none; PVE lists TowerDatas and passes the first one
  // to OnRefreshTower, if there is one.
  if (BattleSystem::Battle == Define::Battle::PVP) {
    SetTowers(PlayerSystem::ChallengedTowerDatas);
    return;
  }
  SetTowers(PlayerSystem::TowerDatas);
  if (!PlayerSystem::TowerDatas.empty()) PlayerSystem::OnRefreshTower(PlayerSystem::TowerDatas.front());
}

void GamePanel::SetTowers(const std::vector<std::shared_ptr<TowerData>>& datas) {
  screens::ShowRows(towerItemList, {kOwner, Define::UI::TowerListItem, towerContent}, datas);
}

engine::Node* GamePanel::FirstTowerRow() const {
  // A row object can exist while it is hidden, so the first row must also be active to serve as a
  // tutorial target.
  if (towerItemList.empty() || !towerItemList.front()->GetNode()->ActiveSelf()) return nullptr;
  return towerItemList.front()->GetNode();
}

void GamePanel::CreateObjectPool() {
  // Once per panel: the panel is shown again after every door, and its pools stay.
  if (poolsMade) return;
  poolsMade = true;
  Global::AddUIObjectPool<ItemFactory>("Item", 10, 2);
  Global::AddUIObjectPool<AddItemFactory>("AddItem", 10, 2);
}

void GamePanel::SetButtons() {
  SetText(destroyText, Global::LanguageText(16));
  SetText(resetText, Global::LanguageText(17));
}
