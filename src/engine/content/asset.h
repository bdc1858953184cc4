#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine::content {

// What a package entry holds; the names are those of the manifest.
enum class AssetKind { Template, SpriteAtlas, AudioClip, Material, Bytes, Text };
std::string_view KindName(AssetKind kind);
std::optional<AssetKind> KindFromName(std::string_view name);

using Bytes = std::vector<std::uint8_t>;

// One loaded asset: a name, a kind and the object it decoded to. The object's
// type per kind: Template -> engine::Node (a detached template root, copy it
// with Instantiate), SpriteAtlas -> render::SpriteAtlas, AudioClip ->
// audio::AudioClip, Material -> render::Material, Bytes -> content::Bytes,
// Text -> std::string. Shared ownership: an asset lives while anyone holds it
// or its object, whatever happens to the package it came from.
class Asset {
 public:
  template <class T>
  static std::shared_ptr<Asset> Make(std::string name, AssetKind kind, std::shared_ptr<T> object) {
    auto a = std::shared_ptr<Asset>(new Asset(std::move(name), kind, typeid(T)));
    a->object_ = std::move(object);
    return a;
  }

  const std::string& Name() const { return name_; }
  AssetKind Kind() const { return kind_; }

  // The object as T, or null when the asset holds something else.
  template <class T>
  std::shared_ptr<T> As() const {
    if (type_ != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(object_);
  }
  template <class T>
  bool Is() const {
    return type_ == std::type_index(typeid(T));
  }

 private:
  Asset(std::string name, AssetKind kind, std::type_index type)
      : name_(std::move(name)), kind_(kind), type_(type) {}
  std::string name_;
  AssetKind kind_;
  std::type_index type_;
  std::shared_ptr<void> object_;
};

}  // namespace engine::content
