/*
 * Makes towers for six footprint kinds with one template, so the kinds differ only in the pool
 * their factory sits on. Both CreateTower overloads go through Make and hand the layer nodes on to
 * Tower::Init; the saved one also passes the layout record.
 */
#include "battle/factory/tower_factories.h"

#include "battle/hubs/battle_system.h"
#include "battle/tower/tower.h"

namespace BattleFactories {

template <class Self>
::Tower* TowerFactory<Self>::CreateTower(std::shared_ptr<TowerData> towerData, engine::Node* towers,
                                         engine::Node* towersChild, engine::Node* foreBulletsChild,
                                         engine::Node* backBulletsChild, engine::Vec3 position) {
  // Make is a member template of a base that depends on Self, so the call needs `this->template`
  // to parse.
  return this->template Make<::Tower>(towersChild, Factory<Self>::At(position), true, [&](::Tower& t) {
    t.Init(std::move(towerData), towers, towersChild, foreBulletsChild, backBulletsChild);
  });
}

template <class Self>
::Tower* TowerFactory<Self>::CreateTower(std::shared_ptr<TowerData> towerData,
                                         std::shared_ptr<EmbattleTowerData> embattleTowerData, engine::Node* towers,
                                         engine::Node* towersChild, engine::Node* foreBulletsChild,
                                         engine::Node* backBulletsChild, engine::Vec3 position) {
  return this->template Make<::Tower>(towersChild, Factory<Self>::At(position), true, [&](::Tower& t) {
    t.Init(std::move(towerData), std::move(embattleTowerData), towers, towersChild, foreBulletsChild,
           backBulletsChild);
  });
}

template <class Self>
void TowerFactory<Self>::OnPoolGone() {
  // The list is shared by the six kinds, so the end of any one pool empties it for all.
  BattleSystem::Towers.clear();
}

// The template bodies live in this source file, so each kind must be instantiated here; a new kind
// without its line fails to link.
template class TowerFactory<Tower1Row1ColumnFactory>;
template class TowerFactory<Tower1Row2ColumnsFactory>;
template class TowerFactory<Tower1Row4ColumnsFactory>;
template class TowerFactory<Tower2Rows1ColumnFactory>;
template class TowerFactory<Tower2Rows2ColumnsFactory>;
template class TowerFactory<Tower3Rows1ColumnFactory>;

}  // namespace BattleFactories
