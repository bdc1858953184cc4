#pragma once
// Where UI templates come from: the UI packages the content update preloads. Before any preload
// has run (no content update in this process yet), templates are read from the readable content
// sources (content/ui/<name>.json, name lower-cased) and kept for the process.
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

// Root of the content sources; tests may point it elsewhere. Forgetting clears the kept templates.
std::filesystem::path& ContentSourceFolder();
void ForgetUITemplates();
