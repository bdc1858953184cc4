#pragma once
// Monsters from the "Monster" pool: made under the monsters layer's child at (20, 20), PVE
// from a wave's row, PVP from a launch's row.
#include "battle/factory/battle_factory.h"
#include "battle/hubs/battle_types.h"
#include "data/tables/global_config.h"
#include "proto/reference.msg.h"

class MonsterFactory : public engine::Cloneable<MonsterFactory, BattleFactories::Factory<MonsterFactory>> {
 public:
  Monster* CreateMonster(engine::Node* parent, GlobalConfig::Ref<proto::PVEMonsterReference> row);
  Monster* CreateMonster(engine::Node* parent, GlobalConfig::Ref<proto::PVPMonsterReference> row);

 protected:
  // The monsters of the dead pool are gone: none stays listed on the board.
  void OnPoolGone() override;
};
