#pragma once
// A battle layout as a text file, one entry a line, '#' starts a comment:
//
//   base 2                  main base level (the player's in PVE, the defender's in PVP)
//   tower 101 1 200 0       tower id, tower level, x, y (board units; x = 40 per column)
//   tower 102 2 480 0 1     ... and a facing (Define::Direction as a number), optional
//   monster 201 5           PVP stock: monster id and count, sent in the order listed
//
// Unknown words, missing numbers and trailing junk are errors with their line number.
#include <string>
#include <vector>

namespace battlesim {

struct LayoutTower {
  int towerId = 0, towerLevel = 1, x = 0, y = 0, direction = 0;
};
struct LayoutMonster {
  int monsterId = 0, count = 0;
};
struct Layout {
  int baseLevel = 1;
  std::vector<LayoutTower> towers;
  std::vector<LayoutMonster> stock;
};

// Reads `path`; false with `error` ("file:line: what") on a bad file.
bool ReadLayout(const std::string& path, Layout& out, std::string& error);
// Same, from text (`name` for the messages).
bool ParseLayout(const std::string& text, const std::string& name, Layout& out, std::string& error);

}  // namespace battlesim
