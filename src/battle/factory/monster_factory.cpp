/*
 * Makes monsters through the shared Make; the row's type selects the Monster::Init overload. Init
 * runs last, on a monster already parented, placed and active.
 */
#include "battle/factory/monster_factory.h"

#include "battle/hubs/monster_system.h"
#include "battle/monster/monster.h"

namespace {
const engine::Vec3 kMonsterSpot{20, 20, 0};
}  // namespace

Monster* MonsterFactory::CreateMonster(engine::Node* parent, GlobalConfig::Ref<proto::PVEMonsterReference> row) {
  return Make<Monster>(parent, At(kMonsterSpot), true, [&](Monster& m) { m.Init(std::move(row)); });
}

Monster* MonsterFactory::CreateMonster(engine::Node* parent, GlobalConfig::Ref<proto::PVPMonsterReference> row) {
  return Make<Monster>(parent, At(kMonsterSpot), true, [&](Monster& m) { m.Init(std::move(row)); });
}

// Runs after the pool was cleared, when the listed monsters are already destroyed.
void MonsterFactory::OnPoolGone() { MonsterSystem::Monsters.clear(); }
