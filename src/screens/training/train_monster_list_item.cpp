/*
 * Draws one trainable kind and turns its taps into a training request or an info panel. SetContent
 * keeps the shared record that both click handlers later read, so a tap acts on the record last
 * set. Two tables feed the picture: the monster row gives the sprite, the training row gives the
 * price and the building levels that decide the grey material.
 */
#include "screens/training/train_monster_list_item.h"

#include <string>

#include "data/tables/global_config.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/core/hooks.h"
#include "framework/core/mdebug.h"
#include "framework/ui/button_effect.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "player/records/monster_data.h"
#include "screens/building/screen_children.h"
#include "screens/training/monster_info_panel.h"

namespace {
constexpr const char* kOwner = "TrainMonsterListItem";

// Whether the player's buildings reach every level the training row asks for.
bool BuildingsReach(const proto::ConditionReference& row) {
  using P = PlayerData;
  // All five levels must hold, and an equal level passes: a row asking for tower level 3 is met by
  // 3, while 2 fails it whatever the other four are.
  return P::MainBaseLevel >= row.main_base_level() && P::GoldBaseLevel >= row.gold_base_level() &&
         P::FoodBaseLevel >= row.food_base_level() && P::WoodBaseLevel >= row.wood_base_level() &&
         P::MonsterTowerLevel >= row.monster_tower_level();
}
}  // namespace

void TrainMonsterListItem::OnAwake() {
  icon = screens::Child<engine::ui::Image>(t, "Icon", kOwner);
  count = screens::Child<engine::ui::Text>(t, "Count", kOwner);
  food = screens::Child<engine::ui::Image>(t, "Food", kOwner);
  price = screens::Child<engine::ui::Text>(t, "Price", kOwner);
  if (auto* row = t->GetComponent<ButtonEffect>()) {
    row->AddListener([this] { OnTrainMonsterClick(); }, true);
  } else {
    engine::log::Error(std::string(kOwner) + ": the row is no button");
  }
  screens::BindButton(t, "InfoButton", kOwner, [this] { OnInfoClick(); });
}

void TrainMonsterListItem::SetContent(std::shared_ptr<PVPMonsterData> data) {
  pvpMonsterData = std::move(data);
  // A null record stops here with the old picture still drawn, and both click handlers then do
  // nothing.
  if (!pvpMonsterData) return;
  const auto& d = *pvpMonsterData;
  if (d.Reference) {
    Global::SetSprite(icon, Define::SpriteAtlas::Monster, d.Reference->icon(), true);
  } else {
    MDebug::LogError("TrainMonsterListItem: no monster row for " + std::to_string(d.MonsterId));
  }
  if (count) count->SetText(std::to_string(d.MonsterCount));
  Global::SetSprite(food, Define::SpriteAtlas::Item, "food");
  const auto row = GlobalConfig::GetConditionReference(d.MonsterId);
  // Without a training row the price reads 0 and the grey material is not chosen, since that
  // choice needs a row to compare with.
  if (!row) MDebug::LogError("TrainMonsterListItem: no training row for " + std::to_string(d.MonsterId));
  if (price) price->SetText(std::to_string(row ? row->food() : 0));
  // Grey when a building is below what the training needs; the row still sends, the server refuses.
  const char* material = row && !BuildingsReach(*row) ? Define::Material::Gray : "";
  Global::SetMaterial(icon, material);
  Global::SetMaterial(food, material);
}

void TrainMonsterListItem::OnTrainMonsterClick() {
  if (!pvpMonsterData) return;
  PlayerSystem::SendTrainMonster(pvpMonsterData->MonsterId, 1);
  // A tap on any row ends the tutorial step, not just on the hinted one. Setting the flag here
  // keeps a second tap from sending the guide message again and stops the panel from scheduling
  // its hint on later redraws.
  if (!PlayerData::MonsterTowerGuide && PlayerData::MonsterTowerGuideStep == Define::MonsterTowerGuideStep::Monster) {
    Hooks::Call(Hooks::CloseGuidePanel);
    PlayerData::MonsterTowerGuide = true;
    PlayerSystem::SendMonsterTowerGuide();
  }
}

void TrainMonsterListItem::OnInfoClick() {
  if (!pvpMonsterData) return;
  UIManager::ShowPanel<MonsterInfoPanel>({pvpMonsterData});
}
