#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

// A message the desktop host posts to a named node when a method is called.
struct HostMessage {
  std::string node;     // name of the receiving node
  std::string message;  // the method named to its receivers
  std::string text;
};

// What the application tells the engine about itself. The engine carries no application's names,
// folders, fonts or host answers: the application fills this once at start-up, before it makes its
// engine, and hands it to Configure. The defaults are neutral.
struct EngineSettings {
  // The window title.
  std::string application_name = "engine";

  // Folder names, used where no path was set (platform::Set...Path):
  // persistent data in $XDG_DATA_HOME/<data> (~/.local/share/<data>), scratch space in
  // $TMPDIR/<temporary>-<uid>, read-only packaged data in <packaged> next to the executable.
  struct Folders {
    std::string data = "engine";
    std::string temporary = "engine";
    std::string packaged = "packaged";
  } folders;

  // The system secret service keeps credentials under this schema name; each item is labelled
  // "<label> <account>".
  struct Credentials {
    std::string schema = "engine.Credential";
    std::string label = "engine";
  } credentials;

  // The UI font: `file` when given; else fontconfig's match for `family`, else for `language`
  // (such as "zh-cn"); with neither, fontconfig's default font.
  struct Font {
    std::string file;
    std::string family;
    std::string language;
  } font;

  // Materials the renderer builds by name (render::Material::Builtin) besides its shaders' own
  // names ("Default", "Grayscale", "HoleMask"): material name -> shader name. HoleMask draws the
  // element's colour except a round hole centred at the vector parameter `hole_center` (x, y in
  // the canvas's units) with the float parameter `hole_radius` as its radius.
  struct Materials {
    std::map<std::string, std::string, std::less<>> builtin;
    std::string hole_center = "center";
    std::string hole_radius = "radius";
  } materials;

  // How renderers draw, read when a renderer is made. `quality_level` 0 "Low", 1 "Medium" or
  // 2 "High" gives the others their values when they are unset: anti-aliasing 0, 1, 2 and vertical
  // sync off, on, on. `anti_aliasing` is how scaled sprites and texts are sampled: 0 the nearest
  // sheet pixel, 1 linear, 2 the best the target has (linear on the software target). `vsync` waits
  // for the display's refresh when a window shows a frame; an offscreen target never waits.
  struct Render {
    int quality_level = 2;
    std::optional<int> anti_aliasing;
    std::optional<bool> vsync;
  } render;

  // The platform the application reports itself to run on (platform::Name()).
  std::string platform_name = "Linux";

  // How device::DesktopHost stands in for the host: static fields read as text, methods answered
  // with a new object handle (described by their first text argument, else by the value here),
  // methods answered with true or false, and methods answered by a message posted to a node (it
  // arrives in the next frame). Anything else is logged and answered with nothing.
  struct DesktopHost {
    std::map<std::string, std::string, std::less<>> static_texts;
    std::map<std::string, std::string, std::less<>> object_calls;
    std::map<std::string, bool, std::less<>> flag_calls;
    std::map<std::string, HostMessage, std::less<>> messages;
  } desktop_host;
};

// Replaces the process's settings. Call on the main thread, before the facilities are used; a
// later call (tests) takes effect where each facility next looks (fonts are looked up again).
void Configure(EngineSettings settings);
// The settings in force: the neutral defaults until Configure is called.
const EngineSettings& Settings();
// Changes with every Configure, so a facility that caches what it derived can tell.
std::uint64_t SettingsVersion();

}  // namespace engine
