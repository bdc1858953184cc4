#include "engine/log/log.h"

#include <cstdio>

namespace engine::log {
namespace {
bool g_enabled = true;
}

void SetEnabled(bool on) { g_enabled = on; }
bool Enabled() { return g_enabled; }

void Info(std::string_view text) {
  if (!g_enabled) return;
  std::fprintf(stdout, "[info] %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

void Error(std::string_view text) {
  if (!g_enabled) return;
  std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void Console(std::string_view text) {
  std::fprintf(stdout, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

}  // namespace engine::log
