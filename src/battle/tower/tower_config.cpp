/*
 * Turns the text columns of a tower row into values: numbers, the icon turn and attack centre for
 * a facing, and the names of passable cells. Text is split, trimmed and parsed strictly; a bad
 * centre or a missing cell group comes back as an error string beside an unset or empty result, so
 * the caller decides what to report. The functions keep no state between calls.
 */
#include "battle/tower/tower_config.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace TowerConfig {

namespace {

using R = proto::TowerReference;

// Empty pieces are kept so that positions hold: "a,,b" gives three parts, and an empty text gives
// one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<float> ParseNumber(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  // `strtof` sets `errno` on a range error but never clears it, so an old error would otherwise
  // reject a good number. The end pointer check refuses trailing text such as "12px".
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  if (errno != 0 || end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<float> ListElement(const std::string& list, int k) {
  const auto parts = Split(list, ',');
  if (k < 0 || k >= static_cast<int>(parts.size())) return std::nullopt;
  return ParseNumber(parts[static_cast<std::size_t>(k)]);
}

Facing FacingOf(const R& row, Define::Direction direction) {
  Facing f;
  const std::string& xs = row.center_position_x();
  const std::string& ys = row.center_position_y();
  auto centreAt = [&](int k) {
    const auto x = ListElement(xs, k), y = ListElement(ys, k);
    if (x && y)
      f.center = engine::Vec3{*x, *y, 0};
    else
      f.error = "centre element " + std::to_string(k) + " missing or not a number (\"" + xs + "\", \"" + ys + "\")";
  };
  using D = Define::Direction;
  const int type = row.direction_type();
  // This type has one centre for the whole column, not a list. Two blank columns mean the centre
  // is the tower's own origin, while one blank column is an error.
  if (type == R::None) {
    f.rotation = 0.0f;
    const auto x = ParseNumber(xs), y = ParseNumber(ys);
    if (x && y)
      f.center = engine::Vec3{*x, *y, 0};
    else if (!(Trim(xs).empty() && Trim(ys).empty()))
      f.error = "centre not a number (\"" + xs + "\", \"" + ys + "\")";
    else
      f.center = engine::Vec3{0, 0, 0};
    return f;
  }
  if (direction == D::None) return f;
  switch (type) {
    case R::Horizontal:
    case R::Vertical:
      if (direction == D::Up || direction == D::Left) {
        f.rotation = 0.0f;
        centreAt(0);
      } else {
        f.rotation = 180.0f;
        centreAt(1);
      }
      break;
    // The list order is Up, Left, Right, Down, which differs from the order of the cases: Down
    // reads element 3.
    case R::FourDirections:
      switch (direction) {
        case D::Up: f.rotation = 0.0f; centreAt(0); break;
        case D::Down: f.rotation = 180.0f; centreAt(3); break;
        case D::Left: f.rotation = 90.0f; centreAt(1); break;
        case D::Right: f.rotation = 270.0f; centreAt(2); break;
        default: break;
      }
      break;
    // Only the icon turns here; the centre stays unset, and Down or Right leave the rotation unset
    // too.
    case R::RightAngle:
      if (direction == D::Up) f.rotation = 0.0f;
      if (direction == D::Left) f.rotation = 90.0f;
      break;
    default:
      break;
  }
  return f;
}

bool PassableCells::Contains(const std::string& name) const {
  return std::find(names.begin(), names.end(), name) != names.end();
}

PassableCells PassableOf(const std::string& boxThrough, int towerType, Define::Direction direction) {
  PassableCells p;
  int group = 0;
  if (towerType == R::ShiftCage) {
    if (direction == Define::Direction::Up)
      group = 0;
    else if (direction == Define::Direction::Left)
      group = 1;
    else
      return p;
  }
  if (Trim(boxThrough).empty()) return p;
  const auto groups = Split(boxThrough, '|');
  // For "0,1|2" a ShiftCage facing Left takes group 1, the cell "2"; with "0,1" alone it gets this
  // error and no passable cells.
  if (group >= static_cast<int>(groups.size())) {
    p.error = "box_through \"" + boxThrough + "\" has no group " + std::to_string(group);
    return p;
  }
  for (const auto& n : Split(groups[static_cast<std::size_t>(group)], ','))
    if (!Trim(n).empty()) p.names.push_back(Trim(n));
  return p;
}

}  // namespace TowerConfig
