/*
 * Turns a text id into display text through the language table; with Language at 6 the Chinese
 * column wins.
 */
#include <string>

#include "data/global_config.h"
#include "framework/global.h"
#include "framework/mdebug.h"

std::string Global::LanguageText(int id) {
  auto row = GlobalConfig::GetLanguageReference(id);
  if (!row) {
    MDebug::LogError("language text missing: " + std::to_string(id));
    return {};
  }
  return IsChineseLanguage(Language) ? row->chinese_name() : row->english_name();
}
