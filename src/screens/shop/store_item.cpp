/*
 * Keeps the first four children in order; unfilled slots stay null.
 */
#include "screens/shop/store_item.h"

void StoreItem::OnAwake() {
  std::size_t i = 0;
  for (const auto& child : t->Children()) {
    if (i == items.size()) break;
    items[i++] = child.get();
  }
}
