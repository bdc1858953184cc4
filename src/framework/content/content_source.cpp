#include "framework/content/content_source.h"

#include <cctype>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/content/node_template.h"
#include "engine/core/node.h"
#include "engine/log/log.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "engine/ui/assets.h"
#include "framework/content/asset_loader.h"

namespace {
std::map<std::string, std::shared_ptr<engine::Node>>& Kept() {
  static std::map<std::string, std::shared_ptr<engine::Node>> kept;
  return kept;
}

bool SafeName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}
}  // namespace

std::filesystem::path& ContentSourceFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path ContentSourceRoot() {
  return ContentSourceFolder().empty() ? engine::platform::PackagedDataPath() : ContentSourceFolder();
}

void ForgetUITemplates() { Kept().clear(); }

std::shared_ptr<engine::Node> LoadUITemplate(const std::string& name) {
  // The preloaded package wins; anything else is "no template".
  if (auto asset = AssetLoader::GetUIAsset(AssetLoader::GetUIPath(name))) return asset->As<engine::Node>();
  // Not preloaded (no content update has run in this process): read the readable source.
  std::string key;
  for (unsigned char c : name) key.push_back(static_cast<char>(std::tolower(c)));
  if (auto it = Kept().find(key); it != Kept().end()) return it->second;
  // Names come from code, but keep them from naming files outside the folder anyway.
  if (!SafeName(key)) {
    engine::log::Error("UI template name refused: " + name);
    return nullptr;
  }
  const auto path = ContentSourceRoot() / "ui" / (key + ".json");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::log::Error("UI template not found: " + path.string());
    return nullptr;
  }
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    engine::log::Error("UI template is not valid JSON: " + path.string());
    return nullptr;
  }
  std::string error;
  auto tree = engine::content::BuildNodeTemplate(doc, &error);
  if (!tree) {
    engine::log::Error("UI template " + path.string() + ": " + error);
    return nullptr;
  }
  Kept()[key] = tree;
  return tree;
}

std::shared_ptr<engine::render::SpriteAtlas> LoadSpriteAtlas(const std::string& name) {
  if (auto asset = AssetLoader::GetUIAsset(AssetLoader::GetSpriteAtlasPath(name)))
    return asset->As<engine::render::SpriteAtlas>();
  return engine::ui::SpriteAtlases::Get(name);
}
