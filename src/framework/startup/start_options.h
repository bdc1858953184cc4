#pragma once
// The start scene's authored values, taken from the command line:
//   --server office|home|debug|release   server profile (default office)
//   --log                                turn the game log on
#include <string>
#include <vector>

#include "framework/core/define.h"

struct StartOptions {
  Define::Server server = Define::Server::Office;
  bool showLog = false;

  // Reads the two options from `args` and ignores every other argument. On a bad value,
  // returns false with `error` set and leaves the options as they were.
  bool Parse(const std::vector<std::string>& args, std::string& error);

  // What the start scene uses when it is built.
  static StartOptions& Current();
};
