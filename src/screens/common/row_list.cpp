/*
 * Makes one list row from a UI template and resets its placement, so nothing from the template or
 * the parenting remains. A missing content node returns null without a log line.
 */
#include "screens/common/row_list.h"

#include "framework/core/global.h"
#include "framework/core/mdebug.h"

namespace screens {

engine::Node* NewRowNode(const RowSource& source, const std::string& name) {
  if (!source.content) return nullptr;
  const std::string templateName(source.templateName);
  engine::Node* n = Global::CreateUI(templateName, source.content);
  if (!n) {
    MDebug::LogError(std::string(source.owner) + ": CreateUI failed: " + templateName);
    return nullptr;
  }
  n->SetName(name);
  n->SetLocalPosition({0, 0, 0});
  n->SetLocalRotation(0);
  n->SetLocalScale({1, 1, 1});
  return n;
}

}  // namespace screens
