#pragma once
// The tower weapons: bullets and stationary strike parts ("Bullet"), the guillotine blade
// ("Guillotine"), the crusher ("Musher") and the explosion of a bombed tower ("Bomb").
#include <memory>

#include "battle/factory/battle_factory.h"
#include "battle/hubs/battle_types.h"
#include "engine/core/math.h"
#include "framework/core/define.h"
#include "player/records/tower_data.h"

class Bullet;
class Musher;
class Guillotine;
class Bomb;

class BulletFactory : public engine::Cloneable<BulletFactory, BattleFactories::Factory<BulletFactory>> {
 public:
  // Bullet `index` of a volley, placed by the tower row's kind (BulletPlacement).
  Bullet* CreateBullet(int index, std::shared_ptr<TowerData> towerData, Monster* target, Tower* tower,
                       engine::Node* iconTransform, engine::Node* parent);
};

class MusherFactory : public engine::Cloneable<MusherFactory, BattleFactories::Factory<MusherFactory>> {
 public:
  Musher* CreateMusher(engine::Node* parent, std::shared_ptr<TowerData> towerData, Tower* tower);
};

class GuillotineFactory : public engine::Cloneable<GuillotineFactory, BattleFactories::Factory<GuillotineFactory>> {
 public:
  Guillotine* CreateGuillotine(engine::Node* parent, std::shared_ptr<TowerData> towerData, Tower* tower);
};

class BombFactory : public engine::Cloneable<BombFactory, BattleFactories::Factory<BombFactory>> {
 public:
  // Left inactive by the factory: Bomb::Init restarts the effect.
  Bomb* CreateBomb(engine::Node* parent, engine::Vec3 position);
};

namespace BattleFactories {

// Where a bullet of a tower kind goes: its local position when `set`; `towerRelative` adds
// the tower object's own local position. Kinds and counts the table has no place for leave
// the position as the pooled object had it.
struct BulletSpot {
  bool set = false;
  bool towerRelative = false;
  engine::Vec3 offset;
};
BulletSpot BulletPlacement(int towerType, int bulletCount, int index, Define::Direction towerDirection,
                           Define::Direction dataDirection);

}  // namespace BattleFactories
