/*
 * Turns a text id into display text through the config table, with the global language code
 * choosing the column.
 */
#include <string>

#include "engine/log/log.h"
#include "data/tables/global_config.h"
#include "framework/core/global.h"

std::string Global::LanguageText(int id) {
  auto row = GlobalConfig::GetLanguageReference(id);
  if (!row) {
    engine::log::Error("language text missing: " + std::to_string(id));
    return {};
  }
  return IsChineseLanguage(Language) ? row->chinese_name() : row->english_name();
}
