#pragma once
#include <string>

#include "engine/core/settings.h"

namespace engine::render {

// What a renderer draws with: the application's asked settings (EngineSettings::render) resolved
// and, for vertical sync, what the target actually does.
struct Quality {
  int level = 2;          // 0 "Low", 1 "Medium", 2 "High"
  int anti_aliasing = 2;  // 0 nearest pixel, 1 linear, 2 best
  bool vsync = false;

  // The asked settings with the level's values where unset; out-of-range numbers are brought into
  // range. `vsync` is what was asked; a target that cannot wait reports false.
  static Quality Resolve(const EngineSettings::Render& asked);
  Quality WithoutVsync() const {
    Quality q = *this;
    q.vsync = false;
    return q;
  }
  static const char* LevelName(int level);
  static const char* AntiAliasingName(int anti_aliasing);
  // "High (2)", "best (2)", "on" / "off": for diagnostics.
  std::string LevelText() const;
  std::string AntiAliasingText() const;
  std::string VsyncText() const { return vsync ? "on" : "off"; }
};

}  // namespace engine::render
