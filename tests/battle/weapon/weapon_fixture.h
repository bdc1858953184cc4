#pragma once
// The tower board with a battle running (no waves: the test brings its own monsters) and
// monsters that stand where they are put.
#include <memory>

#include "battle/factory/monster_factory.h"
#include "battle/monster/monster.h"
#include "battle/tower/tower_fixture.h"
#include "battle/weapon/bullet.h"
#include "battle/weapon/guillotine.h"
#include "battle/weapon/musher.h"

namespace weapontest {

class WeaponBoard : public towertest::TowerBoard {
 protected:
  // A tower of `towerType` facing `d`, dragged to board x and landed.
  Tower* Build(int towerType, float x, Define::Direction d = Define::Direction::Up) {
    auto kind = KindOf(towerType, d);
    if (!kind) return nullptr;
    Tower* t = NewTower(kind);
    if (!t) return nullptr;
    DropAt(x);
    Settle();
    return t->IsMoveComplete ? t : nullptr;
  }

  // The battle without its waves.
  void StartBattle() {
    BattleSystem::OnStartGame();
    panel->isCreateMonsterComplete = true;
  }

  // A PVE monster of kind None that does not walk (speed 0), standing at board (x, y).
  Monster* Stand(float x, float y, int hp = 1000, std::shared_ptr<proto::PVEMonsterReference> row = nullptr) {
    if (!row) {
      row = std::make_shared<proto::PVEMonsterReference>();
      row->set_id(1001);
      row->set_icon("goblin");
      row->set_etype(static_cast<int>(proto::MonsterType::None));
      row->set_spd(0);
      row->set_hp(hp);
      row->set_atk(1);
    }
    Monster* m = MonsterFactory::Instance ? MonsterFactory::Instance->CreateMonster(panel->monstersChild, row) : nullptr;
    if (!m) return nullptr;
    m->GetNode()->SetLocalPosition({x, y, 0});
    m->isCanFindPath = false;
    MonsterSystem::Monsters.push_back(m);
    return m;
  }

  // Live bullets of a tower.
  std::vector<Bullet*> BulletsOf(const Tower* t) const {
    std::vector<Bullet*> out;
    for (engine::Node* layer : {panel->foreBulletsChild, panel->backBulletsChild, t->foreBullet, t->backBullet})
      if (layer)
        for (Bullet* b : layer->GetComponentsInChildren<Bullet>())
          if (b->Tower.Get() == t && !b->isRestore) out.push_back(b);
    return out;
  }
};

}  // namespace weapontest
