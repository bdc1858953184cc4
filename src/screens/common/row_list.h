#pragma once
// The screens' lists keep the rows they made and reuse them: row k shows the k-th item shown, a
// row is made from the list's UI template only past the rows the list has, and the rows past the
// end are hidden, so showing a list again makes nothing new.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"

namespace screens {

// Where a list's new rows come from: copies of the UI template `templateName` under `content`
// (the scroll view's content node); `owner` names the screen in the log.
struct RowSource {
  std::string_view owner;
  std::string_view templateName;
  engine::Node* content = nullptr;
};

// A new row node named `name`, at local position zero, rotation zero and scale one. Null when
// there is no content node, or (logged) no template.
engine::Node* NewRowNode(const RowSource& source, const std::string& name);

// The Row component of a new row node (added when the template has none), or null.
template <class Row>
Row* NewRow(const RowSource& source, const std::string& name) {
  engine::Node* n = NewRowNode(source, name);
  if (!n) return nullptr;
  if (Row* r = n->GetComponent<Row>()) return r;
  return n->AddComponent<Row>();
}

struct EveryItem {
  template <class Item>
  bool operator()(const Item&) const {
    return true;
  }
};

struct SetContentOf {
  template <class Row, class Item>
  void operator()(Row& row, const Item& item) const {
    row.SetContent(item);
  }
};

// Shows the items that `keep` takes, in order, one row each, filled by `fill(row, item)`; a row
// made new is named by its item's index in `items`. Stops at the first row it cannot make. Hides
// the rows past the last one shown and returns how many are shown.
template <class Row, class Items, class Keep = EveryItem, class Fill = SetContentOf>
std::size_t ShowRows(std::vector<Row*>& rows, const RowSource& source, const Items& items, Keep keep = {},
                     Fill fill = {}) {
  std::size_t shown = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (!keep(item)) continue;
    if (shown < rows.size()) {
      fill(*rows[shown], item);
      rows[shown]->GetNode()->SetActive(true);
    } else {
      Row* row = NewRow<Row>(source, std::to_string(i));
      if (!row) break;
      fill(*row, item);
      rows.push_back(row);
    }
    ++shown;
  }
  for (std::size_t k = shown; k < rows.size(); ++k) rows[k]->GetNode()->SetActive(false);
  return shown;
}

}  // namespace screens
