#include "framework/content/utility.h"

#include <filesystem>
#include <system_error>

#include "engine/content/loader.h"
#include "engine/log/log.h"
#include "framework/core/mdebug.h"

bool Utility::CreateDirByFilePath(const std::string& filePath) {
  const std::filesystem::path dir = std::filesystem::path(filePath).parent_path();
  if (dir.empty()) return true;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    engine::log::Error("cannot create folder " + dir.string() + ": " + ec.message());
    return false;
  }
  return true;
}

bool Utility::CheckKwel(const engine::content::Loader* loader) {
  if (!loader) return false;
  if (loader->Error().empty()) return true;
  MDebug::Log(loader->Error());
  return false;
}
