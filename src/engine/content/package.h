#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/asset.h"

namespace engine::content {

// Limits on what a package may unpack to, so a damaged or hostile archive
// cannot exhaust memory.
struct PackageLimits {
  std::size_t max_entry_bytes = 128u * 1024u * 1024u;
  std::size_t max_total_bytes = 512u * 1024u * 1024u;
  std::size_t max_assets = 10000;
};
PackageLimits& Limits();

inline constexpr const char* kManifestEntry = "manifest.json";
inline constexpr int kPackageFormat = 1;

// A content package: one zip archive whose manifest lists its assets in order.
// Loading decodes every asset at once; the package then only holds them.
class Package {
 public:
  // Null with a reason in `error` when the archive, its manifest or one of
  // its assets cannot be read.
  static std::shared_ptr<Package> FromBytes(std::string name, std::span<const std::uint8_t> bytes,
                                            std::string* error = nullptr);
  static std::shared_ptr<Package> FromFile(const std::filesystem::path& path, std::string* error = nullptr);

  const std::string& Name() const { return name_; }
  // Every asset, in manifest order (empty once unloaded).
  const std::vector<std::shared_ptr<Asset>>& LoadAllAssets() const { return assets_; }
  // The first asset, or null.
  std::shared_ptr<Asset> MainAsset() const { return assets_.empty() ? nullptr : assets_.front(); }
  std::shared_ptr<Asset> Find(std::string_view asset_name) const;
  // The first asset of that kind, or null.
  std::shared_ptr<Asset> FirstOfKind(AssetKind kind) const;
  // Drops the package's hold on its assets; those taken from it stay alive
  // while their takers hold them.
  void Unload();
  bool IsLoaded() const { return loaded_; }

 private:
  std::string name_;
  std::vector<std::shared_ptr<Asset>> assets_;
  bool loaded_ = true;
};

// Builds a package file. Assets keep the order they were added in; the first
// one is the package's main asset.
class PackageWriter {
 public:
  // A node tree (see docs/content-format.md for its form).
  void AddTemplate(std::string name, const nlohmann::json& tree);
  // A PNG sheet and its frame list ({"sprites": [...]}).
  void AddSpriteAtlas(std::string name, Bytes png, const nlohmann::json& frames);
  // WAV or OGG file bytes; the extension only names the entry.
  void AddAudioClip(std::string name, Bytes file_bytes, std::string extension = "ogg");
  void AddMaterial(std::string name, const nlohmann::json& material);
  void AddBytes(std::string name, Bytes bytes);
  void AddText(std::string name, std::string text);

  std::size_t AssetCount() const { return manifest_assets_.size(); }
  // Writes the archive to a temporary file next to `path` and renames it into
  // place, so a reader never sees half a package. False with a reason on error.
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

 private:
  std::string AddEntry(const std::string& asset_name, const std::string& extension, Bytes bytes);

  std::vector<std::pair<std::string, Bytes>> files_;
  nlohmann::json manifest_assets_ = nlohmann::json::array();
};

}  // namespace engine::content
