#pragma once
// What kind of content file a path names: decided by the extension of its last part, compared
// without case, never by text found somewhere in the path ("res/ui.old/x.model" is a model).
#include <string_view>

class ContentPath {
 public:
  static constexpr std::string_view kUI = ".ui";
  static constexpr std::string_view kSpriteAtlas = ".spriteatlas";
  static constexpr std::string_view kModel = ".model";
  static constexpr std::string_view kEffect = ".effect";
  static constexpr std::string_view kMaterial = ".material";
  static constexpr std::string_view kSound = ".sound";

  // The last part's extension with its dot ("res/ui/LoginPanel.ui" -> ".ui"); empty without one.
  static std::string_view Extension(std::string_view path);
  // `ext` is given with its dot.
  static bool HasExtension(std::string_view path, std::string_view ext);
  // The last part without its extension ("res/sounds/button.sound" -> "button").
  static std::string_view Stem(std::string_view path);
  // The resource list's own file, in any folder: it is never fetched as content.
  static bool IsResourceList(std::string_view path);
};
