/*
 * Turns one manifest entry into a decoded Asset. DecodeAsset is the entry point and guards
 * DecodeOne, which checks the entry's strings, pulls the file's bytes through the caller's
 * EntryReader and picks a decoder by kind. Failures come back as null, with a reason that names
 * the asset when `error` is set.
 */
#include "engine/content/decode.h"

#include "engine/audio/audio_clip.h"
#include "engine/content/node_template.h"
#include "engine/core/node.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace engine::content::detail {
namespace {

// A missing key and a value of another type both give an empty string, so callers need one test,
// empty(), for absent, mistyped and blank alike.
std::string Field(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<nlohmann::json> ParseJson(const Bytes& bytes, const std::string& what, std::string* error) {
  // With the last argument false the parser reports bad text as a discarded value instead of
  // throwing.
  auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = what + " is not valid JSON";
    return std::nullopt;
  }
  return doc;
}

}  // namespace

static std::shared_ptr<Asset> DecodeOne(const nlohmann::json& entry, const EntryReader& read, std::string* error) {
  const std::string name = Field(entry, "name");
  const std::string kind_name = Field(entry, "kind");
  const std::string file = Field(entry, "file");
  const std::string what = "asset \"" + name + "\"";
  // The match is exact: "text" gives a kind, while "Text" gives nothing and fails the entry below.
  auto kind = KindFromName(kind_name);
  if (name.empty() || file.empty() || !kind) {
    if (error) *error = what + ": manifest entry needs a name, a known kind and a file";
    return nullptr;
  }
  std::string read_error;
  auto bytes = read(file, &read_error);
  if (!bytes) {
    if (error) *error = what + ": " + read_error;
    return nullptr;
  }
  switch (*kind) {
    case AssetKind::Bytes:
      return Asset::Make(name, *kind, std::make_shared<Bytes>(std::move(*bytes)));
    case AssetKind::Text:
      // The bytes are copied as they stand; no encoding is checked or converted.
      return Asset::Make(name, *kind, std::make_shared<std::string>(bytes->begin(), bytes->end()));
    case AssetKind::AudioClip: {
      std::string clip_error;
      auto clip = audio::AudioClip::FromBytes(name, std::move(*bytes), &clip_error);
      if (!clip) {
        if (error) *error = what + ": " + clip_error;
        return nullptr;
      }
      return Asset::Make(name, *kind, std::move(clip));
    }
    case AssetKind::Template: {
      auto doc = ParseJson(*bytes, what, error);
      // ParseJson has already written the reason, so it must not be overwritten here.
      if (!doc) return nullptr;
      std::string why;
      auto root = BuildNodeTemplate(*doc, &why);
      if (!root) {
        if (error) *error = what + ": " + why;
        return nullptr;
      }
      return Asset::Make(name, *kind, std::move(root));
    }
    // An atlas needs two reads: "file" holds the frame list and "image" the sheet. Both go through
    // the same reader, so both count towards its limits.
    case AssetKind::SpriteAtlas: {
      const std::string image = Field(entry, "image");
      if (image.empty()) {
        if (error) *error = what + ": a sprite atlas needs an \"image\"";
        return nullptr;
      }
      auto png = read(image, &read_error);
      if (!png) {
        if (error) *error = what + ": " + read_error;
        return nullptr;
      }
      auto atlas = render::SpriteAtlas::FromJson(name, *png, std::string(bytes->begin(), bytes->end()));
      if (!atlas) {
        if (error) *error = what + ": the sheet or the frame list cannot be read";
        return nullptr;
      }
      return Asset::Make(name, *kind, std::move(atlas));
    }
    case AssetKind::Material: {
      auto material = render::Material::FromJson(name, std::string(bytes->begin(), bytes->end()));
      if (!material) {
        if (error) *error = what + ": not a material";
        return nullptr;
      }
      return Asset::Make(name, *kind, std::move(material));
    }
  }
  return nullptr;
}

// Component fields and decoders read JSON that may hold the wrong types; a
// throw there fails this asset, never the caller.
std::shared_ptr<Asset> DecodeAsset(const nlohmann::json& entry, const EntryReader& read, std::string* error) {
  try {
    return DecodeOne(entry, read, error);
  } catch (const std::exception& e) {
    // The name is read from the entry again because DecodeOne's locals are gone once it has
    // thrown.
    if (error) *error = "asset \"" + Field(entry, "name") + "\": " + e.what();
    return nullptr;
  }
}

}  // namespace engine::content::detail
