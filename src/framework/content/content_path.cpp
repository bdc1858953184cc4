/*
 * Splits content paths at the last slash and the last dot after it, and compares the pieces
 * without case. The results are views into the caller's text, so they must not outlive it.
 */
#include "framework/content/content_path.h"

namespace {

constexpr std::string_view kResourceListName = "fileinfo.xml";

std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Folds only the letters A to Z, so the result does not depend on the locale and other bytes must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string_view ContentPath::Extension(std::string_view path) {
  // Cutting off the folders first keeps their dots out: "res/ui.old/x" has no extension.
  const std::string_view name = LastPart(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool ContentPath::HasExtension(std::string_view path, std::string_view ext) {
  return !ext.empty() && EqualsIgnoringCase(Extension(path), ext);
}

std::string_view ContentPath::Stem(std::string_view path) {
  const std::string_view name = LastPart(path);
  return name.substr(0, name.size() - Extension(path).size());
}

bool ContentPath::IsResourceList(std::string_view path) { return EqualsIgnoringCase(LastPart(path), kResourceListName); }
