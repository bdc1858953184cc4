#pragma once
// Art the content compiler makes from readable sources: sprite sheets rasterised from SVG files,
// the contact sheet a person reviews them on, and sounds generated as tones and noises.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentc {

using Bytes = std::vector<std::uint8_t>;

// Sheets hold every sprite at this many pixels per shown unit, so the art stays sharp on screens
// larger than the reference canvas; frames and 9-slice edges are in sheet pixels.
inline constexpr int kSheetScale = 2;

// One sprite drawn from its SVG source: w x h sheet pixels, premultiplied ARGB words as cairo
// keeps them.
struct DrawnSprite {
  std::string name;
  int w = 0, h = 0;
  std::vector<std::uint32_t> argb;
  nlohmann::json border;  // [left, bottom, right, top] in sheet pixels, or null
};

struct DrawnAtlas {
  Bytes png;                          // the sheet
  nlohmann::json frames;              // {"sprites": [...]} as the engine's atlas reads it
  std::vector<DrawnSprite> sprites;   // in description order
};

// Draws every sprite of an atlas description into one sheet, each from its SVG file below
// `svgRoot`: "svg" of the sprite, by default "<atlas>/<sprite>.svg". Throws std::runtime_error with a message naming the atlas, the sprite and the file when
// the description or an SVG source is bad.
DrawnAtlas DrawAtlas(const std::string& atlasName, const nlohmann::json& description,
                     const std::filesystem::path& svgRoot);

// The contact sheet of one atlas: every sprite at its shown size on a neutral backdrop, its name
// below it, written as a PNG file.
void WriteContactSheet(const std::string& atlasName, const DrawnAtlas& atlas, const std::filesystem::path& file);

// A mono 16-bit WAV file from a sound description. Throws like DrawAtlas.
Bytes MakeSound(const std::string& soundName, const nlohmann::json& description);

}  // namespace contentc
