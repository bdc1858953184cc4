/*
 * Looks up nodes, binds buttons and builds numbered texts for screens that must survive an
 * incomplete template. A missing node or button is logged under the owner's name, and null texts
 * are skipped.
 */
#include "screens/levels/panel_parts.h"

#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/ui/button_effect.h"

namespace panelparts {

engine::Node* ChildNode(engine::Node* root, std::string_view path, std::string_view owner) {
  engine::Node* n = root ? root->Find(path) : nullptr;
  if (!n) MDebug::LogError(std::string(owner) + ": no " + std::string(path));
  return n;
}

void Bind(engine::Node* node, std::function<void()> action, std::string_view owner) {
  auto* b = node ? node->GetComponent<ButtonEffect>() : nullptr;
  // Unlike screenparts::Bind, this adds no ButtonEffect when the node lacks one; the action is
  // dropped after the log line.
  if (!b) {
    MDebug::LogError(std::string(owner) + ": no button on " + (node ? node->Name() : std::string("(missing)")));
    return;
  }
  b->AddListener(std::move(action), true);
}

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

std::string FormatZero(std::string_view format, std::string_view value) {
  std::string out;
  out.reserve(format.size() + value.size());
  for (std::size_t i = 0; i < format.size();) {
    // "A{0}B{0}" with "7" becomes "A7B7". Inserted text is not scanned again, and near the end
    // substr just returns fewer characters, which cannot match.
    if (format.substr(i, 3) == "{0}") {
      out += value;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}

std::string NumberedText(int languageId, int number) {
  const std::string text = Global::LanguageText(languageId);
  if (Global::IsChineseLanguage(Global::Language)) return FormatZero(text, std::to_string(number));
  return text + " " + std::to_string(number);
}

}  // namespace panelparts
