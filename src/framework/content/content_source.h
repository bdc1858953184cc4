#pragma once
// Where UI templates come from: only the UI packages the content update preloads (a name not in
// the cache gives nothing). The scenes are read from the content-source folder (scenes/<file>).
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Node;
namespace render {
class SpriteAtlas;
}
}  // namespace engine

// The preloaded template of a UI panel or row by name, or null when its package is not cached
// or holds no template.
std::shared_ptr<engine::Node> LoadUITemplate(const std::string& name);

// A sprite atlas by name: the preloaded package, else whatever the engine registered, else null.
std::shared_ptr<engine::render::SpriteAtlas> LoadSpriteAtlas(const std::string& name);

// The folder of the readable scene files, set at run time (the client's --content option,
// tests); empty: the packaged-data folder, which is where an installed client ships them. Nothing
// is taken from the source tree unless it is named here.
std::filesystem::path& ContentSourceFolder();
// The folder in use: ContentSourceFolder(), else the packaged-data folder.
std::filesystem::path ContentSourceRoot();
