/*
 * Keeps two process-wide name tables, one of sprite atlases and one of materials, in
 * function-local statics built on first use. A sprite is found through its atlas, and each miss is
 * logged. A material missing from its table is asked of the renderer and then kept, so later calls
 * share that instance. Both tables hold shared pointers, so clearing them leaves objects held
 * elsewhere alive.
 */
#include "engine/ui/assets.h"

#include <map>
#include <set>

#include "engine/log/log.h"

namespace engine::ui {
namespace {
std::map<std::string, std::shared_ptr<render::SpriteAtlas>>& Atlases() {
  static std::map<std::string, std::shared_ptr<render::SpriteAtlas>> m;
  return m;
}
std::map<std::string, std::shared_ptr<render::Material>>& Mats() {
  static std::map<std::string, std::shared_ptr<render::Material>> m;
  return m;
}
std::set<std::string>& MissingMats() {
  static std::set<std::string> s;
  return s;
}
}  // namespace

bool SpriteAtlases::Register(const std::string& name, std::shared_ptr<render::SpriteAtlas> atlas) {
  if (!atlas) return false;
  Atlases()[name] = std::move(atlas);
  return true;
}
void SpriteAtlases::Unregister(const std::string& name) { Atlases().erase(name); }
std::shared_ptr<render::SpriteAtlas> SpriteAtlases::Get(const std::string& name) {
  auto it = Atlases().find(name);
  return it == Atlases().end() ? nullptr : it->second;
}
std::shared_ptr<render::Sprite> SpriteAtlases::Find(const std::string& atlas, const std::string& sprite) {
  auto a = Get(atlas);
  if (!a) {
    log::Error("sprite " + atlas + "/" + sprite + ": no atlas " + atlas);
    return nullptr;
  }
  auto s = a->Get(sprite);
  if (!s) log::Error("sprite " + atlas + "/" + sprite + ": not in the atlas");
  return s;
}
std::shared_ptr<render::Sprite> SpriteAtlases::Find(const std::string& both) {
  auto pos = both.find('/');
  if (pos == std::string::npos) {
    log::Error("sprite \"" + both + "\": expected atlas/sprite");
    return nullptr;
  }
  // The first slash splits the name: "ui/icons/star" means sprite "icons/star" in atlas "ui".
  return Find(both.substr(0, pos), both.substr(pos + 1));
}
void SpriteAtlases::Clear() { Atlases().clear(); }

std::shared_ptr<render::Material> Materials::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = Mats().find(name);
  if (it != Mats().end()) return it->second;
  auto m = render::Material::Builtin(name);
  if (!m) {
    // Only the error is remembered, not the miss itself, so a material registered later under this
    // name is found.
    if (MissingMats().insert(name).second) log::Error("material " + name + " is unknown");
    return nullptr;
  }
  Mats()[name] = m;
  return m;
}
void Materials::Register(const std::string& name, std::shared_ptr<render::Material> m) {
  if (m) Mats()[name] = std::move(m);
}
void Materials::Clear() {
  Mats().clear();
  // Unknown names are logged afresh after a clear.
  MissingMats().clear();
}

}  // namespace engine::ui
