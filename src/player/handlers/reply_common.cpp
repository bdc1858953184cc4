#include "player/handlers/reply_common.h"

#include <exception>

#include "data/codec/proto_message.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/popups/tip_panel.h"
#include "framework/ui/ui_manager.h"

namespace replies {

bool ParseInto(ProtoMessage& message, const Bytes& data, int32_t size) {
  // The transport hands the body's own array; a size that disagrees with it is not read.
  if (size < 0 || static_cast<size_t>(size) > data.size()) return false;
  try {
    return message.Parse(data, 0, size);
  } catch (const std::exception&) {
    // A read past the body: as damaged as a body that does not parse.
    return false;
  }
}

void LogParseFailure(std::string_view parseText) { MDebug::Log(parseText); }

bool Succeeded(bool success, std::string_view failText) {
  if (!success) MDebug::Log(failText);
  return success;
}

bool CodeOk(int32_t code, std::initializer_list<CodeTip> tips) {
  if (code == 1) return true;
  for (const auto& t : tips) {
    if (t.code == code) {
      ShowTip(t.textId);
      break;
    }
  }
  return false;
}

void ShowTip(int textId) { UIManager::ShowPanel<TipPanel>(Define::UILayer::Top, {Global::LanguageText(textId)}); }

}  // namespace replies
