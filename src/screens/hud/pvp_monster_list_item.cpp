/*
 * Looks up the row's widgets and binds its launch input in OnAwake, then fills them from a record
 * in SetContent. The row's count starts from MonsterCount and is what taps lower; the record's own
 * number stays as it was.
 */
#include "screens/hud/pvp_monster_list_item.h"

#include <string>

#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "PVPMonsterListItem";
}

void PVPMonsterListItem::OnAwake() {
  icon = screenparts::Child<engine::ui::Image>(t, "Icon", kOwner);
  countText = screenparts::Child<engine::ui::Text>(t, "Count", kOwner);
  BindLaunch();
}

void PVPMonsterListItem::SetContent(std::shared_ptr<PVPMonsterData> data) {
  pvpMonsterData = std::move(data);
  // A null record keeps the old picture and number on screen, but taps then queue nothing.
  if (!pvpMonsterData) return;
  count = pvpMonsterData->MonsterCount;
  if (pvpMonsterData->Reference) Global::SetSprite(icon, "monster", pvpMonsterData->Reference->icon(), true);
  if (countText) countText->SetText(std::to_string(pvpMonsterData->MonsterCount));
}
