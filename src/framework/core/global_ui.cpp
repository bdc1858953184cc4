/*
 * Copies UI and effect nodes from loaded templates and puts sprites and materials on graphics.
 * Atlases have to be registered first: InitSpriteAtlases fills the shared map, and the forms of
 * SetSprite that take an atlas name look there before they set anything. Materials need no such
 * step, because ApplyMaterial fills its cache on demand. The pointer test at the end uses neither
 * map and works on a new raycast each time.
 */
#include <algorithm>

#include "engine/core/node.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/assets.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/button_effect.h"
#include "framework/content/asset_loader.h"
#include "framework/content/content_source.h"
#include "framework/core/global.h"

std::shared_ptr<engine::Node> Global::GetUITemplate(const std::string& name) { return LoadUITemplate(name); }

engine::Node* Global::CreateUI(const std::string& name, engine::Node* parent) {
  auto tpl = GetUITemplate(name);
  if (!tpl) return nullptr;
  return engine::Instantiate(*tpl, parent);
}

// An absent asset and one that yields no node both leave the template null, so neither is copied.
engine::Node* Global::CreateEffect(const std::string& name) {
  auto asset = AssetLoader::GetEffectAsset(AssetLoader::GetEffectPath(name));
  auto tpl = asset ? asset->As<engine::Node>() : nullptr;
  if (!tpl) return nullptr;
  return engine::Instantiate(*tpl, nullptr);
}

void Global::UnloadUI(const std::string& name) { AssetLoader::UnloadCaches({AssetLoader::GetUIPath(name)}); }

// A second call refuses the names already registered with a log line each, and tries again those
// that failed to load.
void Global::InitSpriteAtlases() {
  for (const char* name : {Define::SpriteAtlas::Common, Define::SpriteAtlas::Tower, Define::SpriteAtlas::Monster,
                           Define::SpriteAtlas::Item, Define::SpriteAtlas::Settlement, Define::SpriteAtlas::Custom,
                           Define::SpriteAtlas::Setup})
    AddSpriteAtlas(name);
}

bool Global::AddSpriteAtlas(const std::string& name) {
  if (SpriteAtlases.count(name)) {
    engine::log::Error("sprite atlas registered twice: " + name);
    return false;
  }
  auto atlas = LoadSpriteAtlas(name);
  if (!atlas) {
    engine::log::Error("sprite atlas missing: " + name);
    return false;
  }
  SpriteAtlases.emplace(name, atlas);
  // The same atlas goes into the game's map and the engine's registry, and only after it loaded,
  // so a failed load leaves both untouched.
  engine::ui::SpriteAtlases::Register(name, atlas);
  return true;
}

namespace {

// The registered atlas, or null with a log line.
std::shared_ptr<engine::render::SpriteAtlas> RegisteredAtlas(const std::string& atlas, const std::string& name) {
  auto it = Global::SpriteAtlases.find(atlas);
  // The map is public and may hold a null entry, which counts as unregistered here.
  if (it == Global::SpriteAtlases.end() || !it->second) {
    engine::log::Error("SetSprite: atlas not registered: " + atlas + " (sprite " + name + ")");
    return nullptr;
  }
  return it->second;
}

}  // namespace

void Global::SetSprite(engine::ui::Image* image, const std::string& atlas, const std::string& name, bool nativeSize) {
  if (!image) return;
  // The shared pointer selects the overload that takes an atlas object, which does the actual
  // work.
  if (auto registered = RegisteredAtlas(atlas, name)) SetSprite(image, registered, name, nativeSize);
}

void Global::SetSprite(engine::ui::Image* image, const std::shared_ptr<engine::render::SpriteAtlas>& atlas,
                       const std::string& name, bool nativeSize) {
  if (!image) return;
  if (!atlas) {
    engine::log::Error("SetSprite: no atlas (sprite " + name + ")");
    return;
  }
  image->SetSprite(atlas->Get(name));
  if (nativeSize) image->SetNativeSize();
}

// The type of the last argument picks the overload: true asks for the native size, 2.0f for twice
// that size. A plain 2 converts equally well to bool and float and does not compile.
void Global::SetSprite(engine::ui::Image* image, const std::string& atlas, const std::string& name, float size) {
  if (!image) return;
  auto registered = RegisteredAtlas(atlas, name);
  if (!registered) return;
  SetSprite(image, registered, name, true);
  // Without a sprite there is no native size to scale, so the rectangle keeps its size. With a
  // sprite of 80 by 60 and a factor of 0.5 it becomes 40 by 30.
  if (!image->GetSprite()) return;
  if (auto* rt = image->GetRectTransform()) {
    const engine::Vec2 native = image->PreferredSize();  // the sprite's own size
    rt->SetSizeWithCurrentAnchors(0, native.x * size);
    rt->SetSizeWithCurrentAnchors(1, native.y * size);
  }
}

// Unlike the scaling form, this one sets the rectangle even when the atlas or the sprite was not
// found.
void Global::SetSprite(engine::ui::Image* image, const std::string& atlas, const std::string& name,
                       engine::Vec2 size) {
  if (!image) return;
  SetSprite(image, atlas, name, true);
  if (auto* rt = image->GetRectTransform()) {
    rt->SetSizeWithCurrentAnchors(0, size.x);
    rt->SetSizeWithCurrentAnchors(1, size.y);
  }
}

void Global::SetSprite(engine::SpriteRenderer* renderer, const std::string& atlas, const std::string& name) {
  if (!renderer) return;
  if (auto registered = RegisteredAtlas(atlas, name)) renderer->SetSprite(registered->Get(name));
}

void Global::SetMaterial(engine::ui::Image* image, const std::string& name) { ApplyMaterial(image, name); }

void Global::SetMaterial(engine::ui::Text* text, const std::string& name) { ApplyMaterial(text, name); }

void Global::ApplyMaterial(engine::ui::Graphic* graphic, const std::string& name) {
  if (!graphic) return;
  if (name.empty()) {
    graphic->SetMaterial(nullptr);
    return;
  }
  auto it = Materials.find(name);
  if (it == Materials.end()) {
    auto m = engine::render::Material::Builtin(name);
    if (!m) engine::log::Error("material missing: " + name);
    // A failed lookup is stored as null as well, so its error is logged once and later calls apply
    // null without searching again.
    it = Materials.emplace(name, m).first;
  }
  graphic->SetMaterial(it->second);
}

bool Global::IsClickPlaxButton(const std::vector<std::string>& ignoreTags) {
  auto hits = engine::ui::EventSystem::RaycastAllAtPointer();
  // This filter has to run first: it removes hits without a node, and the tag filter below reads
  // the node unchecked. All hits under the pointer are tested, so a button beneath another graphic
  // counts too.
  std::erase_if(hits, [](const engine::ui::RaycastResult& h) { return !h.node || !h.node->GetComponent<ButtonEffect>(); });
  if (!ignoreTags.empty()) {
    std::erase_if(hits, [&](const engine::ui::RaycastResult& h) {
      return std::find(ignoreTags.begin(), ignoreTags.end(), h.node->Tag()) != ignoreTags.end();
    });
  }
  return !hits.empty();
}
