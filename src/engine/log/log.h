#pragma once
#include <string_view>

namespace engine::log {

// Platform log: follows the switch the game sets at start-up.
void SetEnabled(bool on);
bool Enabled();
void Info(std::string_view text);
void Error(std::string_view text);

// Console line writer: always on, separate from the platform log.
void Console(std::string_view text);

}  // namespace engine::log
