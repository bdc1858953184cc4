/*
 * Cuts named frames out of textures and builds whole sets of them from a sheet image and a JSON
 * frame list. FromJson decodes the sheet, checks each frame and passes those that hold up to Add,
 * where sprites are created and stored; AddWhole reaches it too, with a rectangle covering the
 * texture. Each sprite shares ownership of its sheet, so the pixels live on while a sprite is
 * held, even after the atlas is gone.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"

namespace engine::render {

std::shared_ptr<Sprite> SpriteAtlas::Add(const std::string& sprite_name,
                                         std::shared_ptr<Texture> sheet, RectI rect,
                                         Border border) {
  if (!sheet) return nullptr;
  // Clamps both corners rather than the size: on a sheet 64 wide, x = -10 and w = 30 give x0 = 0
  // and x1 = 20, so a frame 20 wide.
  int x0 = std::clamp(rect.x, 0, sheet->Width()), y0 = std::clamp(rect.y, 0, sheet->Height());
  int x1 = std::clamp(rect.x + rect.w, 0, sheet->Width());
  int y1 = std::clamp(rect.y + rect.h, 0, sheet->Height());
  auto s = std::make_shared<Sprite>();
  s->name = sprite_name;
  s->texture = std::move(sheet);
  s->rect = {x0, y0, x1 - x0, y1 - y0};
  // Left and bottom take their share first and the opposite edges get what remains: in a frame 10
  // wide, left 8 and right 5 become 8 and 2.
  border.left = std::clamp(border.left, 0, s->rect.w);
  border.right = std::clamp(border.right, 0, s->rect.w - border.left);
  border.bottom = std::clamp(border.bottom, 0, s->rect.h);
  border.top = std::clamp(border.top, 0, s->rect.h - border.bottom);
  s->border = border;
  // Whoever holds a replaced sprite keeps the old one; only later lookups see the new one.
  sprites_[sprite_name] = s;
  return s;
}

std::shared_ptr<Sprite> SpriteAtlas::AddWhole(const std::string& sprite_name,
                                              std::shared_ptr<Texture> tex, Border border) {
  if (!tex) return nullptr;
  // Read the size before the move below empties tex.
  RectI r{0, 0, tex->Width(), tex->Height()};
  return Add(sprite_name, std::move(tex), r, border);
}

std::shared_ptr<Sprite> SpriteAtlas::Get(const std::string& sprite_name) const {
  auto it = sprites_.find(sprite_name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (const auto& [k, v] : sprites_) out.push_back(k);
  return out;
}

namespace {
constexpr int kMaxSide = 1 << 20;  // far past any sheet
}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(const std::string& atlas_name,
                                                   std::span<const std::uint8_t> png_bytes,
                                                   const std::string& frames_json) {
  auto sheet = Texture::FromImageBytes(png_bytes, "sheet of atlas " + atlas_name);
  if (!sheet) return nullptr;
  // With exceptions turned off, a syntax error yields a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(frames_json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") ||
      !doc["sprites"].is_array()) {
    log::Error("sprite atlas " + atlas_name + ": frame list is not valid");
    return nullptr;
  }
  auto atlas = std::make_shared<SpriteAtlas>(atlas_name);
  for (const auto& f : doc["sprites"]) {
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) {
      log::Error("sprite atlas " + atlas_name + ": frame without a name skipped");
      continue;
    }
    // Numbers come from a downloaded file: read as doubles and bounded before they become ints.
    auto whole = [](const nlohmann::json& v, int lo, int hi) {
      const double d = v.is_number() ? v.get<double>() : 0.0;
      return d > lo ? (d < hi ? static_cast<int>(d) : hi) : lo;
    };
    // The floor of -1 keeps negative positions recognisable for the bounds check, and the cap
    // keeps r.x + r.w far from int overflow. A missing key reads as 0.
    auto num = [&](const char* k) { return f.contains(k) ? whole(f[k], -1, kMaxSide) : 0; };
    RectI r{num("x"), num("y"), num("w"), num("h")};
    if (r.w <= 0 || r.h <= 0) {
      log::Error("sprite atlas " + atlas_name + ": frame " + f["name"].get<std::string>() +
                 " has no size, skipped");
      continue;
    }
    if (r.x < 0 || r.y < 0 || r.x + r.w > sheet->Width() || r.y + r.h > sheet->Height()) {
      log::Error("sprite atlas " + atlas_name + ": frame " + f["name"].get<std::string>() +
                 " lies outside the sheet, skipped");
      continue;
    }
    Border b;
    // A missing or malformed border leaves all edges at zero, a plain sprite.
    if (f.contains("border") && f["border"].is_array() && f["border"].size() == 4) {
      const auto& a = f["border"];
      if (a[0].is_number() && a[1].is_number() && a[2].is_number() && a[3].is_number())
        b = {whole(a[0], 0, r.w), whole(a[1], 0, r.h), whole(a[2], 0, r.w), whole(a[3], 0, r.h)};
    }
    atlas->Add(f["name"].get<std::string>(), sheet, r, b);
  }
  return atlas;
}

}  // namespace engine::render
