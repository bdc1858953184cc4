#pragma once
// Towers from the six footprint pools ("Tower1Row1Column" ... "Tower3Rows1Column"): made under
// the towers layer's child at the given position, new (to place) or saved (from a layout).
#include <memory>

#include "battle/factory/battle_factory.h"
#include "battle/hubs/battle_types.h"
#include "engine/core/math.h"
#include "player/records/tower_data.h"

namespace BattleFactories {

template <class Self>
class TowerFactory : public Factory<Self> {
 public:
  // A new tower to place.
  ::Tower* CreateTower(std::shared_ptr<TowerData> towerData, engine::Node* towers, engine::Node* towersChild,
                       engine::Node* foreBulletsChild, engine::Node* backBulletsChild, engine::Vec3 position);
  // A saved tower of a layout.
  ::Tower* CreateTower(std::shared_ptr<TowerData> towerData, std::shared_ptr<EmbattleTowerData> embattleTowerData,
                       engine::Node* towers, engine::Node* towersChild, engine::Node* foreBulletsChild,
                       engine::Node* backBulletsChild, engine::Vec3 position);

 protected:
  // The towers of the dead pools are gone: the tower list keeps none of them.
  void OnPoolGone() override;
};

}  // namespace BattleFactories

class Tower1Row1ColumnFactory
    : public engine::Cloneable<Tower1Row1ColumnFactory, BattleFactories::TowerFactory<Tower1Row1ColumnFactory>> {};
class Tower1Row2ColumnsFactory
    : public engine::Cloneable<Tower1Row2ColumnsFactory, BattleFactories::TowerFactory<Tower1Row2ColumnsFactory>> {};
class Tower1Row4ColumnsFactory
    : public engine::Cloneable<Tower1Row4ColumnsFactory, BattleFactories::TowerFactory<Tower1Row4ColumnsFactory>> {};
class Tower2Rows1ColumnFactory
    : public engine::Cloneable<Tower2Rows1ColumnFactory, BattleFactories::TowerFactory<Tower2Rows1ColumnFactory>> {};
class Tower2Rows2ColumnsFactory
    : public engine::Cloneable<Tower2Rows2ColumnsFactory, BattleFactories::TowerFactory<Tower2Rows2ColumnsFactory>> {};
class Tower3Rows1ColumnFactory
    : public engine::Cloneable<Tower3Rows1ColumnFactory, BattleFactories::TowerFactory<Tower3Rows1ColumnFactory>> {};
