/*
 * Passes debug lines to the engine log only while Global::IsShowLog is set, errors included.
 */
#include "framework/mdebug.h"

#include "engine/log/log.h"
#include "framework/global.h"

void MDebug::Log(std::string_view text) {
  if (Global::IsShowLog) engine::log::Info(text);
}

void MDebug::LogError(std::string_view text) {
  if (Global::IsShowLog) engine::log::Error(text);
}
