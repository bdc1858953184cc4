#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/texture.h"

namespace engine::render {

// Widths of the fixed edges of a 9-slice sprite, in sheet pixels.
struct Border {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
  bool operator==(const Border&) const = default;
};

// A frame of a sheet: what an image draws.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  RectI rect;     // in the sheet, origin top-left
  Border border;  // 9-slice edges; all zero for a plain sprite

  int Width() const { return rect.w; }
  int Height() const { return rect.h; }
};

// A named set of sprites cut from one or more sheets.
//
// Content form (what `FromJson` reads, next to the PNG sheet):
//   {"sprites": [{"name": "gold", "x": 0, "y": 0, "w": 64, "h": 64,
//                 "border": [left, bottom, right, top]}, ...]}
// x/y are the frame's top-left corner in the sheet; "border" is optional.
class SpriteAtlas {
 public:
  explicit SpriteAtlas(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // Adds (or replaces) a frame; the rectangle is clipped to the sheet.
  std::shared_ptr<Sprite> Add(const std::string& sprite_name, std::shared_ptr<Texture> sheet,
                              RectI rect, Border border = {});
  // A whole texture as one sprite.
  std::shared_ptr<Sprite> AddWhole(const std::string& sprite_name, std::shared_ptr<Texture> tex,
                                   Border border = {});

  // The sprite of that name, or null.
  std::shared_ptr<Sprite> Get(const std::string& sprite_name) const;
  std::vector<std::string> Names() const;
  std::size_t Count() const { return sprites_.size(); }

  // Builds an atlas from a sheet image and its frame list. Null (with a logged
  // reason) when the image or the list cannot be read; bad frames are skipped.
  static std::shared_ptr<SpriteAtlas> FromJson(const std::string& atlas_name,
                                               std::span<const std::uint8_t> png_bytes,
                                               const std::string& frames_json);

 private:
  std::string name_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine::render
