/*
 * Makes the two collect effects, each active at its start position before Init gets its amount.
 */
#include "battle/factory/yield_factories.h"

#include "battle/yield/add_item.h"
#include "battle/yield/item.h"

Item* ItemFactory::CreateItem(proto::ItemType itemType, int addCount, engine::Node* parent, engine::Vec3 startPosition,
                              engine::Vec3 itemPosition, engine::Vec3 itemIconPosition) {
  // Capturing by reference is enough, because Make calls the lambda before it returns and does not
  // keep it.
  return Make<Item>(parent, At(startPosition), true, [&](Item& i) {
    i.Init(itemType, addCount, parent, startPosition, itemPosition, itemIconPosition);
  });
}

AddItem* AddItemFactory::CreateAddItem(int addCount, engine::Node* parent, engine::Vec3 position) {
  return Make<AddItem>(parent, At(position), true, [&](AddItem& a) { a.Init(addCount); });
}
