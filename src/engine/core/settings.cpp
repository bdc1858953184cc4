/*
 * Keeps one process-wide settings object, built with its defaults on first use and overwritten in
 * place, so references from Settings() stay valid.
 */
#include "engine/core/settings.h"

#include <utility>

namespace engine {
namespace {

EngineSettings& Current() {
  static EngineSettings settings;
  return settings;
}

std::uint64_t g_version = 0;

}  // namespace

void Configure(EngineSettings settings) {
  Current() = std::move(settings);
  ++g_version;
}

const EngineSettings& Settings() { return Current(); }

std::uint64_t SettingsVersion() { return g_version; }

}  // namespace engine
