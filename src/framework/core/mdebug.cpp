/*
 * Forwards messages to the engine log, each at its own level, while Global::IsShowLog is set.
 */
#include "framework/core/mdebug.h"

#include "engine/log/log.h"
#include "framework/core/global.h"

void MDebug::Log(std::string_view text) {
  if (Global::IsShowLog) engine::log::Info(text);
}

void MDebug::LogError(std::string_view text) {
  if (Global::IsShowLog) engine::log::Error(text);
}
