#include "battle/yield/item.h"

#include "engine/ui/graphic.h"

void Item::OnAwake() { icon = t ? t->GetComponent<engine::ui::Image>() : nullptr; }

void Item::Init(proto::ItemType itemType, int count, engine::Node* parentNode, engine::Vec3 startPosition,
                engine::Vec3 position, engine::Vec3 itemIconPosition) {
  parent = parentNode;
  addCount = count;
  itemPosition = position;
  ShowBezier(itemType, startPosition, itemPosition + itemIconPosition);
  isRestore = false;
}

void Item::ShowBezier(proto::ItemType, engine::Vec3, engine::Vec3) {}

engine::Routine Item::ShowPaths(std::vector<engine::Vec3>) { co_return; }
