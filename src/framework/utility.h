#pragma once
// File and content-loader helpers used by the content update.
#include <string>

class Utility {
 public:
  // Creates the folder that would hold `filePath`, with every missing parent. A path without a
  // folder part, or whose folder exists, changes nothing. False when the folder cannot be made.
  static bool CreateDirByFilePath(const std::string& filePath);
};
