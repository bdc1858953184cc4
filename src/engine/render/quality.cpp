/*
 * Resolves the asked render settings to levels from 0 to 2 and names them for diagnostics,
 * clamping in the lookups too so that any number indexes inside the name tables.
 */
#include "engine/render/quality.h"

#include <algorithm>

namespace engine::render {

Quality Quality::Resolve(const EngineSettings::Render& asked) {
  Quality q;
  q.level = std::clamp(asked.quality_level, 0, 2);
  // Unset values follow the clamped level: level 5 becomes 2, giving anti-aliasing 2 and vsync on.
  q.anti_aliasing = std::clamp(asked.anti_aliasing.value_or(q.level), 0, 2);
  q.vsync = asked.vsync.value_or(q.level > 0);
  return q;
}

const char* Quality::LevelName(int level) {
  static const char* const names[] = {"Low", "Medium", "High"};
  return names[std::clamp(level, 0, 2)];
}

const char* Quality::AntiAliasingName(int anti_aliasing) {
  static const char* const names[] = {"none", "linear", "best"};
  return names[std::clamp(anti_aliasing, 0, 2)];
}

std::string Quality::LevelText() const { return std::string(LevelName(level)) + " (" + std::to_string(level) + ")"; }

std::string Quality::AntiAliasingText() const {
  return std::string(AntiAliasingName(anti_aliasing)) + " (" + std::to_string(anti_aliasing) + ")";
}

}  // namespace engine::render
