/*
 * Loads the reference data into GlobalConfig and reports through the callback whether that worked.
 * Each way out that is coded here reports once, after the loader is disposed of.
 */
#include <exception>
#include <string>

#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "framework/content/asset_loader.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"

engine::Routine Global::LoadBin(OnDelegateBinLoaded callBack) {
  KwelPtr loader = AssetLoader::SmartCreateKwel("res/bins/reference.bytes");
  auto report = [&](bool ok) {
    if (callBack) callBack(ok);
  };
  if (!loader) {
    GlobalConfig::InitBin();
    engine::log::Error("reference data: no copy to read");
    report(false);
    co_return;
  }
  MDebug::Log("url:" + loader->Url());
  co_await *loader;
  // A failed fetch or a file that does not decode whole leaves the tables empty and stops start-up.
  GlobalConfig::InitBin();
  if (!loader->Error().empty()) {
    engine::log::Error("reference data: " + loader->Error());
    loader->Dispose();
    report(false);
    co_return;
  }
  // This is a reference into the loader, so Dispose has to wait until decoding is over.
  const auto& bytes = loader->GetBytes();
  MDebug::Log("Length:" + std::to_string(bytes.size()));
  bool ok = false;
  try {
    ok = GlobalConfig::AnalyzeBin(bytes);
  } catch (const std::exception& e) {
    engine::log::Error(std::string("reference data: ") + e.what());
    ok = false;
  }
  // Decoding may have filled some tables before it failed; resetting them keeps partial data from
  // being used.
  if (!ok) GlobalConfig::InitBin();
  loader->Dispose();
  report(ok);
}
