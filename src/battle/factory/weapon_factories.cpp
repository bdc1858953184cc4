/*
 * Places and starts the tower weapons. Each Create call works out a placement from the tower's
 * data and gives it to Make, which runs it on the pooled object before activation and Init.
 * Bullets take their spot from the BulletPlacement table, while the other weapons have a fixed or
 * given position.
 */
#include "battle/factory/weapon_factories.h"

#include "battle/tower/tower.h"
#include "battle/weapon/bomb.h"
#include "battle/weapon/bullet.h"
#include "battle/weapon/guillotine.h"
#include "battle/weapon/musher.h"
#include "proto/reference.msg.h"

namespace BattleFactories {

// Picks the spot by tower kind. Only Arrow looks at the count and index, Trap at the tower's own
// direction and BubbleGun at the direction in the data passed with the bullet; a case with no
// entry returns a spot whose `set` is false.
BulletSpot BulletPlacement(int towerType, int bulletCount, int index, Define::Direction towerDirection,
                           Define::Direction dataDirection) {
  using T = proto::TowerReference::TowerType;
  // `own` offsets are final local positions under the bullet's parent; `rel` offsets still get the
  // tower's position added by CreateBullet.
  auto own = [](float x, float y) { return BulletSpot{true, false, {x, y, 0}}; };
  auto rel = [](float x, float y) { return BulletSpot{true, true, {x, y, 0}}; };
  switch (static_cast<T>(towerType)) {
    case T::Arrow:
      // A single arrow leaves at height 20, a pair at 10 and 30, evenly around it. With the tower
      // at (120, 80), the second of two starts at (120, 110).
      if (bulletCount == 1 && index == 0) return rel(0, 20);
      if (bulletCount == 2 && index == 0) return rel(0, 10);
      if (bulletCount == 2 && index == 1) return rel(0, 30);
      return {};
    case T::Prickle:
      return own(20, 30);
    case T::DropRock:
      return rel(40, -20);
    case T::Needle:
    case T::FrozenNeedle:
      return own(20, 20);
    case T::Poison:
      return rel(20, 20);
    case T::Missile:
      return rel(0, 20);
    case T::Trap:
      // Each spot lies 35 units from (20, 20) along the facing: Up gives 20 + 35 = 55 in y, Down
      // gives 20 - 35 = -15.
      switch (towerDirection) {
        case Define::Direction::Up: return own(20, 55);
        case Define::Direction::Down: return own(20, -15);
        case Define::Direction::Left: return own(-15, 20);
        case Define::Direction::Right: return own(55, 20);
        default: return {};
      }
    case T::BubbleGun:
      if (dataDirection == Define::Direction::Left) return rel(0, 20);
      if (dataDirection == Define::Direction::Right) return rel(40, 20);
      return {};
    default:
      return rel(20, 30);
  }
}

}  // namespace BattleFactories

Bullet* BulletFactory::CreateBullet(int index, std::shared_ptr<TowerData> towerData, Monster* target, Tower* tower,
                                    engine::Node* iconTransform, engine::Node* parent) {
  BattleFactories::BulletSpot spot;
  if (towerData && towerData->Reference) {
    const auto& row = *towerData->Reference;
    Define::Direction towerDirection =
        tower && tower->TowerData ? tower->TowerData->Direction : Define::Direction::None;
    spot = BattleFactories::BulletPlacement(row.tower_type(), row.bullet_count(), index, towerDirection,
                                            towerData->Direction);
  } else {
    // The bullet is still made and initialised; it just keeps the position it came with.
    engine::log::Error("BulletFactory: a bullet without a tower row is not placed");
  }
  // Without a tower node the origin stands in, so a relative offset is then used as it is.
  engine::Vec3 towerAt = tower && tower->GetNode() ? tower->GetNode()->LocalPosition() : engine::Vec3{};
  auto place = [spot, towerAt](engine::Node& n) {
    n.SetLocalRotation(0);
    n.SetLocalScale(engine::Vec3::One());
    // Rotation and scale are reset before this exit, so an unplaced bullet does not inherit them
    // from its last use.
    if (!spot.set) return;
    engine::Vec3 p = spot.offset;
    if (spot.towerRelative) p = {towerAt.x + p.x, towerAt.y + p.y, towerAt.z + p.z};
    n.SetLocalPosition(p);
  };
  return Make<Bullet>(parent, place, true,
                      [&](Bullet& b) { b.Init(index, std::move(towerData), target, tower, iconTransform); });
}

Musher* MusherFactory::CreateMusher(engine::Node* parent, std::shared_ptr<TowerData> towerData, Tower* tower) {
  // Read into a copy for the placement, since towerData itself is moved into Init.
  const Define::Direction d = towerData ? towerData->Direction : Define::Direction::None;
  auto place = [d](engine::Node& n) {
    n.SetLocalPosition({20, 0, 0});
    // Only the vertical facings turn the crusher; the others keep what the pooled one had.
    if (d == Define::Direction::Up) n.SetLocalRotation(0);
    if (d == Define::Direction::Down) n.SetLocalRotation(180);
    n.SetLocalScale(engine::Vec3::One());
  };
  return Make<Musher>(parent, place, true, [&](Musher& m) { m.Init(std::move(towerData), tower); });
}

Guillotine* GuillotineFactory::CreateGuillotine(engine::Node* parent, std::shared_ptr<TowerData> towerData,
                                                Tower* tower) {
  return Make<Guillotine>(parent, At({20, 20, 0}), true,
                          [&](Guillotine& g) { g.Init(std::move(towerData), tower); });
}

Bomb* BombFactory::CreateBomb(engine::Node* parent, engine::Vec3 position) {
  auto place = [position](engine::Node& n) {
    n.SetLocalRotation(0);
    n.SetLocalScale(engine::Vec3::One());
    n.SetLocalPosition(position);
  };
  // With false, Make skips its activation step, so Init gets the object in the active state the
  // pool handed it out in.
  return Make<Bomb>(parent, place, false, [](Bomb& b) { b.Init(); });
}
