#pragma once
// Small pieces the level select and the PVP screens share: children found by path with a log
// line when the template lacks them, buttons bound once, and the "{0}" number texts.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/node.h"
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

}  // namespace panelparts
