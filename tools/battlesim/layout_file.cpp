/*
 * Turns a battle layout's text into a Layout, entry by entry. ReadLayout loads the whole file and
 * hands it to ParseLayout, which stops at the first bad line and puts its number in the message.
 * On such a failure the entries of earlier lines stay in out, so callers must go by the return
 * value.
 */
#include "layout_file.h"

#include <fstream>
#include <sstream>

namespace battlesim {

bool ReadLayout(const std::string& path, Layout& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseLayout(text.str(), path, out, error);
}

bool ParseLayout(const std::string& text, const std::string& name, Layout& out, std::string& error) {
  out = Layout{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    std::string rest;
    if (word == "base") {
      if (!(words >> out.baseLevel) || out.baseLevel < 1) return fail("base needs a level of 1 or more");
    } else if (word == "tower") {
      LayoutTower t;
      if (!(words >> t.towerId >> t.towerLevel >> t.x >> t.y)) return fail("tower needs id, level, x, y");
      // The facing is optional, and a failed read leaves the stream refusing further reads.
      // Clearing it lets the check for leftover words below still work: in "tower 101 1 200 0 x"
      // the x is then reported as unexpected.
      if (!(words >> t.direction)) {
        t.direction = 0;
        words.clear();
      }
      if (t.towerLevel < 1) return fail("tower level must be 1 or more");
      out.towers.push_back(t);
    } else if (word == "monster") {
      LayoutMonster m;
      if (!(words >> m.monsterId >> m.count) || m.count < 0) return fail("monster needs id and a count of 0 or more");
      out.stock.push_back(m);
    } else {
      return fail("unknown entry '" + word + "'");
    }
    if (words >> rest) return fail("unexpected '" + rest + "'");
  }
  return true;
}

}  // namespace battlesim
