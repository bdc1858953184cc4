#pragma once
// File, digest, query and node-tree helpers shared by the framework and the screens.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/time/routine.h"

namespace engine {
class Node;
namespace content {
class Loader;
}
namespace ui {
class Text;
}
}  // namespace engine

class Utility {
 public:
  // Creates the folder that would hold `filePath`, with every missing parent. A path without a
  // folder part, or whose folder exists, changes nothing. False when the folder cannot be made.
  static bool CreateDirByFilePath(const std::string& filePath);
  // True when the finished loader carries no error text; else the text goes to MDebug::Log.
  static bool CheckKwel(const engine::content::Loader* loader);

  // MD5 digest as 32 lower-case hexadecimal digits; a text is hashed as its UTF-8 bytes.
  static std::string Md5(std::span<const std::uint8_t> bytes);
  static std::string Md5(std::string_view text);

  // `parent` when it has that name, else the first descendant with it, depth first in sibling
  // order; null when none has it.
  static engine::Node* FindChildWithName(engine::Node* parent, std::string_view name);
  // The layer of `object` and of every descendant. By name: one of the engine's layers (the
  // physics layers "Bullet" 9, "Guillotine" 10, and "Default" 0); an unknown name changes nothing
  // and is logged.
  static void SetLayerRecursively(engine::Node* object, int layer);
  static void SetLayerRecursively(engine::Node* object, std::string_view layerName);
  // The layer of a name, or -1.
  static int NameToLayer(std::string_view layerName);

  // The pairs of a URL query ("?a=1&b=2", the "?" optional). Only parts with exactly one "=" count;
  // keys and values are URL-unescaped ("+" is a space); a repeated key keeps its last value.
  // Each pair is logged as key + ":" + value.
  static std::map<std::string, std::string> HttpParseQuery(std::string_view query);

  // Rolls `label` from "+" + start to "+" + end over `elapse` seconds, one step per frame, with
  // thousands separators ("+12,345"). Stops quietly when the label goes.
  static engine::Routine PlaxRollingIntLabel(engine::ui::Text* label, int start, int end, float elapse);
  // An integer part with thousands separators, rounded half away from zero; 0 gives "".
  static std::string FormatThousands(double value);
};
