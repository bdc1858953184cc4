#pragma once
// File and content-loader helpers used by the content update.
#include <string>

namespace engine::content {
class Loader;
}

class Utility {
 public:
  // Creates the folder that would hold `filePath`, with every missing parent. A path without a
  // folder part, or whose folder exists, changes nothing. False when the folder cannot be made.
  static bool CreateDirByFilePath(const std::string& filePath);
  // True when the finished loader carries no error text; else the text goes to MDebug::Log.
  static bool CheckKwel(const engine::content::Loader* loader);
};
