/*
 * Sends every kind of line through Write, which prints it, flushes and then calls the sink.
 */
#include "engine/log/log.h"

#include <cstdio>
#include <utility>

namespace engine::log {
namespace {
bool g_enabled = true;
Sink g_sink;

void Write(Level level, std::FILE* out, const char* prefix, std::string_view text) {
  // A string_view need not end in a zero byte, so its length is passed along.
  std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  // Flushing gets the line out even if the process dies right after.
  std::fflush(out);
  if (g_sink) g_sink(level, text);
}
}  // namespace

void SetEnabled(bool on) { g_enabled = on; }
bool Enabled() { return g_enabled; }
void SetSink(Sink sink) { g_sink = std::move(sink); }

void Info(std::string_view text) {
  if (!g_enabled) return;
  Write(Level::Info, stdout, "[info] ", text);
}

void Error(std::string_view text) {
  Write(Level::Error, stderr, "[error] ", text);
}

void Console(std::string_view text) { Write(Level::Console, stdout, "", text); }

}  // namespace engine::log
