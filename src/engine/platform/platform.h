#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine::platform {

enum class PlatformKind { Android, IPhonePlayer, WindowsPlayer, LinuxPlayer };

// The platform the game believes it runs on. The desktop build plays the
// Android content, so it reads as Android.
PlatformKind Kind();
std::string_view KindName(PlatformKind kind);  // "Android", ...

// Asks the application to end after the current frame. Quit handlers run once,
// in the order they were added (preferences, sound switches), from RunQuit.
void Quit();
bool QuitRequested();
void ClearQuitRequest();  // tests
int AddQuitHandler(std::function<void()> fn);
void RemoveQuitHandler(int id);
// Runs the quit handlers (the frame loop calls it when it stops); a second
// call does nothing.
void RunQuitHandlers();

// Opens an http or https address in the user's browser, without a shell.
// Anything else (other schemes, control characters) is refused with a log line.
bool OpenUrl(std::string_view url);
// Replaces the launcher (tests, headless runs); an empty function restores it.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

}  // namespace engine::platform
