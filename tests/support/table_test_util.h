/*
 * Locates the tables through the build's path macros, moves whole files in and out unchanged, and
 * counts the rows currently held in GlobalConfig's static lists. Those counts describe whatever
 * the lists hold at the call, so a test loads its data first.
 */
#pragma once
// Shared by the table tests: the built sample file, scratch folders and the store's list sizes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/tables/global_config.h"

namespace tabletest {

inline std::filesystem::path SourceTables() { return std::filesystem::path(RAMPARTS_SOURCE_DIR) / "content/tables"; }
inline std::filesystem::path BuiltReferenceData() {
  return std::filesystem::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";
}

// A file that cannot be opened gives an empty vector, not an error, so callers must check for that
// themselves.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any previous content. The temporary stream closes at the end of the statement, so the
// text can be read back at once. The parent folder must already exist, and a failed write is not
// reported.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A fresh folder under the temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ramparts-tables-XXXXXX").string();
    // mkdtemp overwrites the X's in `pattern` itself, so the path is taken from it only after the
    // call succeeds. On failure `path_` stays empty.
    path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~ScratchDir() {
    std::error_code ec;
    // An empty path means no folder was made. The error code keeps a failed removal from throwing
    // out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, possibly while the other object still uses
  // it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Row counts of the twelve kept lists, in table order.
inline std::vector<std::size_t> ListSizes() {
  return {GlobalConfig::levelList.size(),        GlobalConfig::languageList.size(),
          GlobalConfig::towerList.size(),        GlobalConfig::pvpMonsterList.size(),
          GlobalConfig::pveMonsterList.size(),   GlobalConfig::waveList.size(),
          GlobalConfig::dropList.size(),         GlobalConfig::itemList.size(),
          GlobalConfig::vipList.size(),          GlobalConfig::buildingLevelList.size(),
          GlobalConfig::conditionList.size(),    GlobalConfig::shopList.size()};
}

// Sums ListSizes(), so a list added there is counted here too.
inline std::size_t TotalRows() {
  std::size_t n = 0;
  for (auto s : ListSizes()) n += s;
  return n;
}

}  // namespace tabletest
