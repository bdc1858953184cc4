#pragma once
#include <functional>
#include <string_view>

namespace engine::log {

// Platform log, written always. The switch silences information lines (tests that expect noise
// use it); error lines are written whatever the switch.
void SetEnabled(bool on);
bool Enabled();
void Info(std::string_view text);
void Error(std::string_view text);

// Console line writer: always on, separate from the platform log.
void Console(std::string_view text);

enum class Level { Info, Error, Console };

// Every line written also goes to the sink when one is set (tests read the
// log this way).
using Sink = std::function<void(Level, std::string_view)>;
void SetSink(Sink sink);

}  // namespace engine::log
