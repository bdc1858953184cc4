#pragma once
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace engine::ui {

// The sprite atlases images can name ("atlas/sprite" in templates). The
// content loader registers each atlas it loads; the game adds its own.
class SpriteAtlases {
 public:
  // Replaces an atlas of the same name; returns false for a null atlas.
  static bool Register(const std::string& name, std::shared_ptr<render::SpriteAtlas> atlas);
  static void Unregister(const std::string& name);
  static std::shared_ptr<render::SpriteAtlas> Get(const std::string& name);
  // Null (logged) when the atlas or the sprite is missing.
  static std::shared_ptr<render::Sprite> Find(const std::string& atlas, const std::string& sprite);
  // "atlas/sprite".
  static std::shared_ptr<render::Sprite> Find(const std::string& atlas_and_sprite);
  static void Clear();
};

// Shared materials by name: the renderer's built-in ones (render::Material::Builtin:
// its shaders' names and the application's, EngineSettings::materials); others can
// be registered. One instance per name, so a parameter set on it shows on
// every element that uses it.
class Materials {
 public:
  // Null (logged once per name) for an unknown name.
  static std::shared_ptr<render::Material> Get(const std::string& name);
  static void Register(const std::string& name, std::shared_ptr<render::Material> m);
  static void Clear();
};

}  // namespace engine::ui
