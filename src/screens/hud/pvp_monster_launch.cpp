// The bar's taps: a tap queues one monster of the row's kind for launch, a held row queues
// more at a fixed rate, never more than the row has left for this attack.
#include "screens/hud/pvp_monster_list_item.h"

#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "framework/core/define.h"
#include "framework/core/hooks.h"
#include "framework/ui/button_effect.h"
#include "framework/ui/event_trigger_listener.h"
#include "engine/ui/graphic.h"
#include "player/player_system.h"
#include "screens/hud/hud_timings.h"

void PVPMonsterListItem::BindLaunch() {
  auto* button = t->GetComponent<ButtonEffect>();
  if (!button) button = t->AddComponent<ButtonEffect>();
  button->AddListener([this] { OnPVPMonsterClick(); }, true);
  EventTriggerListener* listener = EventTriggerListener::Get(t);
  listener->onDown.Subscribe(this, [this](engine::Node* n) { OnDown(n); });
  listener->onUp.Subscribe(this, [this](engine::Node* n) { OnUp(n); });
  SetOperation("OnPVPMonsterClick", [this] { OnPVPMonsterClick(); });
}

void PVPMonsterListItem::OnPVPMonsterClick() {
  if (!BattleSystem::IsStartGame || count <= 0 || !pvpMonsterData) return;
  --count;
  if (countText) countText->SetText(std::to_string(count));
  MonsterSystem::PVPMonsters.push_back(pvpMonsterData);
  if (!PlayerData::PVPGuide && PlayerData::PVPGuideStep == Define::PVPGuideStep::PVPMonster) {
    Hooks::Call(Hooks::CloseGuidePanel);
    PlayerData::PVPGuide = true;
    PlayerSystem::SendPVPGuide();
  }
}

void PVPMonsterListItem::OnDown(engine::Node*) {
  CancelInvoke("OnPVPMonsterClick");
  InvokeRepeating("OnPVPMonsterClick", hudtiming::kHoldDelay, hudtiming::kHoldPeriod);
}

void PVPMonsterListItem::OnUp(engine::Node*) { CancelInvoke("OnPVPMonsterClick"); }
