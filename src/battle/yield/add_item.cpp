#include "battle/yield/add_item.h"

#include "engine/ui/graphic.h"

void AddItem::OnAwake() {
  text = t ? t->GetComponent<engine::ui::Text>() : nullptr;
  outline = t ? t->GetComponent<engine::ui::Outline>() : nullptr;
}

void AddItem::Init(int count) {
  addCount = count;
  isShowAddItem = false;
  isRestore = false;
}

void AddItem::ShowAddItem() {}

void AddItem::OnUpdate() {}
