#pragma once
// Where UI templates come from: the UI packages the content update preloads. Before any preload
// has run (no content update in this process yet), templates are read from the readable content
// sources (ui/<name>.json below the content-source folder, name lower-cased) and kept for the
// process. The scenes come from the same folder (scenes/<file>).
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Node;
namespace render {
class SpriteAtlas;
}
}  // namespace engine

// The template of a UI panel or row by name, or null (logged) when it is missing or unreadable.
std::shared_ptr<engine::Node> LoadUITemplate(const std::string& name);

// A sprite atlas by name: the preloaded package, else whatever the engine registered, else null.
std::shared_ptr<engine::render::SpriteAtlas> LoadSpriteAtlas(const std::string& name);

// The folder of the readable content sources, set at run time (the client's --content option,
// tests); empty: the packaged-data folder, which is where an installed client ships them. Nothing
// is taken from the source tree unless it is named here. Forgetting clears the kept templates.
std::filesystem::path& ContentSourceFolder();
// The folder in use: ContentSourceFolder(), else the packaged-data folder.
std::filesystem::path ContentSourceRoot();
void ForgetUITemplates();
