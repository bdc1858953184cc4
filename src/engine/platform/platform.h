#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace engine::platform {

// The name of the platform the application reports itself to run on
// (EngineSettings::platform_name).
const std::string& Name();

// Asks the application to end after the current frame (the current engine's
// loop stops). Quit handlers run once, in the order they were added
// (preferences, sound switches), when the engine shuts down.
void Quit();
bool QuitRequested();
void ClearQuitRequest();  // tests
int AddQuitHandler(std::function<void()> fn);
void RemoveQuitHandler(int id);
// Runs the quit handlers (the engine's Quitting event calls it); a second
// call does nothing.
void RunQuitHandlers();

// Opens an http or https address in the user's browser, without a shell.
// Anything else (other schemes, control characters) is refused with a log line.
bool OpenUrl(std::string_view url);

// Runs the quit handlers when that engine shuts down (done by itself for the
// current engine by Quit and AddQuitHandler).
void AttachTo(Engine& engine);
// Replaces the launcher (tests, headless runs); an empty function restores it.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

}  // namespace engine::platform
