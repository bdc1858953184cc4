#pragma once
// The home-base collect effects, pooled by the HUD: the flying yield icon ("Item") and the
// "+N" label ("AddItem").
#include "battle/factory/battle_factory.h"
#include "engine/core/math.h"
#include "proto/messages.h"

class Item;
class AddItem;

class ItemFactory : public engine::Cloneable<ItemFactory, BattleFactories::Factory<ItemFactory>> {
 public:
  Item* CreateItem(proto::ItemType itemType, int addCount, engine::Node* parent, engine::Vec3 startPosition,
                   engine::Vec3 itemPosition, engine::Vec3 itemIconPosition);
};

class AddItemFactory : public engine::Cloneable<AddItemFactory, BattleFactories::Factory<AddItemFactory>> {
 public:
  AddItem* CreateAddItem(int addCount, engine::Node* parent, engine::Vec3 position);
};
