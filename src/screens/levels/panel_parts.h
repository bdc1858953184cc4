#pragma once
// Small pieces the level select and the PVP screens share: children found by path with a log
// line when the template lacks them, buttons bound once, list rows made from their template or
// reused, and the "{0}" number texts.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "framework/content/asset_loader.h"
#include "framework/core/mdebug.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui

namespace panelparts {

// The component T on the child at `path` of `root`, or null (logged with `owner`).
template <class T>
T* Child(engine::Node* root, std::string_view path, std::string_view owner) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  T* c = n ? n->GetComponent<T>() : nullptr;
  if (!c) MDebug::LogError(std::string(owner) + ": no " + std::string(path));
  return c;
}
engine::Node* ChildNode(engine::Node* root, std::string_view path, std::string_view owner);

// Binds the ButtonEffect of `node` once, with the press effect on.
void Bind(engine::Node* node, std::function<void()> action, std::string_view owner);

void SetText(engine::ui::Text* text, const std::string& value);

// A language text with a number: where the Chinese text is shown it is a format whose "{0}"
// takes the number (other braces stay as they are); the English text is followed by a blank
// and the number.
std::string NumberedText(int languageId, int number);
// "{0}" replaced by `value` everywhere, nothing else touched.
std::string FormatZero(std::string_view format, std::string_view value);

// A new row for a list: a copy of the UI template `templateName` under `container`, named by
// the decimal index, at local position zero, rotation zero and scale one, with its Row component
// (added when the template has none). Null when the template is missing (logged). Lists keep
// their rows and reuse them; they make one only past the rows they have.
engine::Node* NewRowNode(const std::string& templateName, engine::Node* container, int index);

template <class Row>
Row* MakeRow(const std::string& templateName, engine::Node* container, int index) {
  engine::Node* n = NewRowNode(templateName, container, index);
  if (!n) return nullptr;
  if (Row* r = n->GetComponent<Row>()) return r;
  return n->AddComponent<Row>();
}

}  // namespace panelparts
