#pragma once
#include <functional>
#include <string_view>

namespace engine::log {

// Platform log: follows the switch the game sets at start-up.
void SetEnabled(bool on);
bool Enabled();
void Info(std::string_view text);
void Error(std::string_view text);

// Console line writer: always on, separate from the platform log.
void Console(std::string_view text);

enum class Level { Info, Error, Console };

// Every line also goes to the sink when one is set (tests read the log this
// way). The sink sees platform lines only while the log is enabled.
using Sink = std::function<void(Level, std::string_view)>;
void SetSink(Sink sink);

}  // namespace engine::log
