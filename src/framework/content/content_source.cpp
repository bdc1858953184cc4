/*
 * Turns plain UI and atlas names into content names and looks them up among the preloaded
 * packages, and keeps the folder setting for scene files.
 */
#include "framework/content/content_source.h"

#include "engine/core/node.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "engine/ui/assets.h"
#include "framework/content/asset_loader.h"

std::filesystem::path& ContentSourceFolder() {
  // Returned by reference so that callers can assign it; it starts empty.
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path ContentSourceRoot() {
  return ContentSourceFolder().empty() ? engine::platform::PackagedDataPath() : ContentSourceFolder();
}

std::shared_ptr<engine::Node> LoadUITemplate(const std::string& name) {
  // Only the preloaded package: a package that failed to preload gives no panel.
  auto asset = AssetLoader::GetUIAsset(AssetLoader::GetUIPath(name));
  return asset ? asset->As<engine::Node>() : nullptr;
}

std::shared_ptr<engine::render::SpriteAtlas> LoadSpriteAtlas(const std::string& name) {
  // A cached package settles the result, even if it holds no atlas; the engine's registry is asked
  // only when none is cached.
  if (auto asset = AssetLoader::GetUIAsset(AssetLoader::GetSpriteAtlasPath(name)))
    return asset->As<engine::render::SpriteAtlas>();
  return engine::ui::SpriteAtlases::Get(name);
}
