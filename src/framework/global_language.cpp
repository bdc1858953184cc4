#include <string>

#include "framework/global.h"
#include "framework/mdebug.h"

// The language table arrives with the table store; until then every text is missing.
std::string Global::LanguageText(int id) {
  MDebug::LogError("language text missing: " + std::to_string(id));
  return {};
}
