/*
 * Both SetContent overloads unpack their record into the shared Fill, which draws the sprite and
 * the number into whichever of the two widgets OnAwake found.
 */
#include "screens/training/monster_list_item.h"

#include <string>

#include "battle/hubs/dead_monster_data.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "player/records/monster_data.h"

namespace {
// A null root, a missing child and a child without the component all end as a null pointer with no
// log; Fill's checks rely on that.
template <class T>
T* Optional(engine::Node* root, const char* name) {
  engine::Node* n = root ? root->Find(name) : nullptr;
  return n ? n->GetComponent<T>() : nullptr;
}

void Fill(engine::ui::Image* icon, engine::ui::Text* count, int monsterId, int monsterCount,
          const GlobalConfig::Ref<proto::PVPMonsterReference>& row) {
  if (icon) {
    // The missing row is logged only where there is an icon to draw; the count does not depend on
    // the row.
    if (row) {
      Global::SetSprite(icon, Define::SpriteAtlas::Monster, row->icon(), true);
    } else {
      MDebug::LogError("MonsterListItem: no monster row for " + std::to_string(monsterId));
    }
  }
  if (count) count->SetText(std::to_string(monsterCount));
}
}  // namespace

void MonsterListItem::OnAwake() {
  icon = Optional<engine::ui::Image>(t, "Icon");
  count = Optional<engine::ui::Text>(t, "Count");
}

void MonsterListItem::SetContent(const PVPMonsterData& data) {
  Fill(icon, count, data.MonsterId, data.MonsterCount, data.Reference);
}

void MonsterListItem::SetContent(const DeadMonsterData& data) {
  Fill(icon, count, data.MonsterId, data.MonsterCount, data.Reference);
}
