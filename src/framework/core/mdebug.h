#pragma once
// The game's switchable log: silent unless the start scene turned the log on.
#include <string_view>

class MDebug {
 public:
  static void Log(std::string_view text);
  static void LogError(std::string_view text);
};
