#pragma once
// Art the content compiler makes from small descriptions: sprite sheets drawn from shapes,
// colours, sizes and labels, and sounds generated as short tones and noises.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentc {

using Bytes = std::vector<std::uint8_t>;

struct DrawnAtlas {
  Bytes png;             // the sheet
  nlohmann::json frames;  // {"sprites": [...]} as the engine's atlas reads it
};

// Draws every sprite of an atlas description into one sheet. Throws std::runtime_error with a
// message naming the atlas and sprite when the description is bad.
DrawnAtlas DrawAtlas(const std::string& atlasName, const nlohmann::json& description);

// A mono 16-bit WAV file from a sound description. Throws like DrawAtlas.
Bytes MakeSound(const std::string& soundName, const nlohmann::json& description);

}  // namespace contentc
