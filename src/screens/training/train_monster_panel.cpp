/*
 * Gathers the player's monster records, resources and tower level into one screen and redraws it
 * as a whole. OnShow and two player events lead to SetContent, which fills the trainable rows and
 * then, in one pass over the same records, adds up weight and speed-up price and hands the kinds
 * in training to the slots OnAwake collected. While the tower tutorial is unfinished, a redraw
 * also schedules a delayed hint that reads the first of those rows.
 */
#include "screens/training/train_monster_panel.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/ui/button_effect.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "player/records/timers.h"
#include "player/server_time.h"
#include "screens/building/base_level_panel.h"
#include "screens/building/screen_children.h"
#include "screens/building/speedup_price.h"
#include "screens/common/row_list.h"
#include "screens/training/train_monster_list_item.h"
#include "screens/training/training_monster_list_item.h"

namespace {
constexpr const char* kOwner = "TrainMonsterPanel";
using screens::Child;

void SetText(engine::ui::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

// Diamonds that finish this kind's running unit and its queue now; a training time of 0 costs
// nothing (the units count as done).
int KindPrice(const PVPMonsterData& d, const DateTime& now) {
  const auto row = GlobalConfig::GetConditionReference(d.MonsterId);
  if (!row) {
    MDebug::LogError("TrainMonsterPanel: no training row for " + std::to_string(d.MonsterId));
    return 0;
  }
  if (row->time() <= 0) return 0;
  // The queue ends one training time per queued unit after MonsterTrainTime, the start of the
  // running unit: 4 units of 30 s, started 50 s ago, end at 120 s, which leaves 70 s to price.
  const DateTime end = d.MonsterTrainTime.AddSeconds(static_cast<double>(row->time()) * d.MonsterTrainCount);
  return SpeedupPrice::Diamonds(PlayerTimers::RemainingSeconds(end, now));
}
}  // namespace

void TrainMonsterPanel::OnAwake() {
  title = Child<engine::ui::Text>(t, "Title", kOwner);
  monsterMax = Child<engine::ui::Text>(t, "MonsterMax", kOwner);
  monstersContent = screens::ChildNode(t, "Monsters/ScrollView/Viewport/Content", kOwner);
  for (const char* slot : {"TrainMonsters/0", "TrainMonsters/1", "TrainMonsters/2"}) {
    engine::Node* n = screens::ChildNode(t, slot, kOwner);
    // A missing slot node is skipped, so the vector can hold fewer than three items; SetContent
    // goes by its size, not by a fixed three.
    if (!n) continue;
    auto* item = n->GetComponent<TrainingMonsterListItem>();
    if (!item) item = n->AddComponent<TrainingMonsterListItem>();
    trainingMonsters.push_back(item);
  }
  gold = Child<engine::ui::Image>(t, "Gold", kOwner);
  goldText = Child<engine::ui::Text>(t, "Gold/Text", kOwner);
  food = Child<engine::ui::Image>(t, "Food", kOwner);
  foodText = Child<engine::ui::Text>(t, "Food/Text", kOwner);
  speedupButton = screens::ChildNode(t, "SpeedupButton", kOwner);
  speedupText = Child<engine::ui::Text>(t, "SpeedupButton/Text", kOwner);
  speedupPrice = Child<engine::ui::Text>(t, "SpeedupButton/Price", kOwner);
  speedupDiamond = Child<engine::ui::Image>(t, "SpeedupButton/Diamond", kOwner);
  screens::BindButton(t, "SpeedupButton", kOwner, [this] { OnSpeedupClick(); });
  screens::BindButton(t, "CloseButton", kOwner, [this] { OnCloseClick(); });
}

void TrainMonsterPanel::OnShow(const PanelArgs& args) {
  openTrainMonsterType = static_cast<Define::OpenTrainMonsterType>(screens::ArgInt(args, 0, 0));
  SetContent();
}

void TrainMonsterPanel::OnRegEvent() {
  // Both callbacks are registered under this panel as owner, the key by which OnUnregEvent drops
  // them; they capture the panel's pointer, so a new subscription here needs its counterpart
  // there.
  PlayerSystem::EventRefreshTrainMonster.Subscribe(this, [this] { SetContent(); });
  PlayerSystem::EventMonsterSpeedup.Subscribe(this, [this] { SetContent(); });
}

void TrainMonsterPanel::OnUnregEvent() {
  PlayerSystem::EventRefreshTrainMonster.UnsubscribeOwner(this);
  PlayerSystem::EventMonsterSpeedup.UnsubscribeOwner(this);
}

void TrainMonsterPanel::SetContent() {
  Global::SetSprite(speedupDiamond, Define::SpriteAtlas::Item, "diamond");
  Global::SetSprite(gold, Define::SpriteAtlas::Item, "gold");
  Global::SetSprite(food, Define::SpriteAtlas::Item, "food");
  SetText(goldText, Global::NumDispose(std::to_string(PlayerData::Gold)));
  SetText(foodText, Global::NumDispose(std::to_string(PlayerData::Food)));

  const DateTime now = Singleton<ServerTime>::Instance()->DateTime;
  long long weight = 0;
  long long price = 0;
  std::size_t slot = 0;
  const auto& datas = MonsterSystem::PVPMonsterDatas;
  screens::ShowRows(trainMonsters, {kOwner, Define::UI::TrainMonsterListItem, monstersContent}, datas,
                    [](const auto& data) { return data != nullptr; });
  for (const auto& data : datas) {
    if (!data) continue;
    // Queued units count as if already in stock: weight 5 with 10 in stock and 3 queued adds 65.
    // The cast widens the weight before the multiplication. A kind without a monster row adds
    // nothing.
    if (data->Reference) weight += static_cast<long long>(data->Reference->weight()) * (data->MonsterCount + data->MonsterTrainCount);
    if (data->MonsterTrainMarkup) {
      // Each kind is priced on its own and the results are summed, including a kind that finds no
      // free slot.
      price += KindPrice(*data, now);
      // Three slots; a fourth kind in training is not shown in one.
      if (slot < trainingMonsters.size()) trainingMonsters[slot++]->SetContent(data);
    }
  }
  // Hides the slots left over: with one kind in training, slot is 1 here and the second and third
  // go dark. A slot's own SetContent turns it on again.
  for (; slot < trainingMonsters.size(); ++slot) trainingMonsters[slot]->node().SetActive(false);

  // Decided by the flag and not by the price, because a kind whose training time is 0 can be in
  // training at a price of 0.
  const bool training = std::any_of(datas.begin(), datas.end(), [](const auto& d) { return d && d->MonsterTrainMarkup; });
  screens::SetActive(speedupButton, training);
  SetText(speedupPrice, training ? std::to_string(price) : std::string());

  SetText(title, Global::LanguageText(41));
  const auto tower = GlobalConfig::GetBuildingLevelReference(proto::BuildingLevelReference::MonsterTower, PlayerData::MonsterTowerLevel);
  if (!tower) MDebug::LogError(fmt::format("TrainMonsterPanel: no monster tower row for level {}", PlayerData::MonsterTowerLevel));
  SetText(monsterMax, fmt::format("{}: {}/{}", Global::LanguageText(42), weight, tower ? tower->monster_weight() : 0));
  SetText(speedupText, Global::LanguageText(20));

  if (!PlayerData::MonsterTowerGuide) {
    // A redraw within the half second replaces the pending call, so a burst of events gives one
    // hint.
    CancelInvoke(kClickTrainMonster);
    Invoke(kClickTrainMonster, 0.5, [this] { ClickTrainMonster(); });
  }
}

void TrainMonsterPanel::OnSpeedupClick() { PlayerSystem::SendMonsterSpeedup(); }

void TrainMonsterPanel::OnCloseClick() {
  UIManager::ClosePanel<TrainMonsterPanel>(Define::UILayer::UI);
  if (openTrainMonsterType == Define::OpenTrainMonsterType::MonsterTower)
    UIManager::ShowPanel<BaseLevelPanel>({PlayerSystem::ConditionType::MonsterTower});
}

void TrainMonsterPanel::ClickTrainMonster() {
  // The step is tested when the delayed call runs, as it may have moved on since the redraw.
  if (PlayerData::MonsterTowerGuideStep != Define::MonsterTowerGuideStep::Monster) return;
  engine::Node* first = trainMonsters.empty() ? nullptr : &trainMonsters.front()->node();
  if (!first || !first->ActiveInHierarchy()) {
    MDebug::Log("TrainMonsterPanel: no first row for the monster-tower tutorial");
    return;
  }
  Hooks::Call(Hooks::ShowGuidePanelAt, Define::GuideType::MonsterTowerGuide, first);
}
