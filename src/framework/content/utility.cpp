/*
 * Gathers static helpers that keep no state between calls. Folder, loader and layer failures are
 * logged and reported through the return value or by leaving the nodes alone, not thrown on
 * purpose. The tree helpers recurse from a node through its children, and the name form of the
 * layer setter resolves the name before it hands over to the numeric one. The rolling label is a
 * coroutine that formats its steps with FormatThousands.
 */
#include "framework/content/utility.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/content/digest.h"
#include "engine/content/loader.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/net/url.h"
#include "engine/time/clock.h"
#include "engine/ui/graphic.h"
#include "framework/core/define.h"
#include "framework/core/mdebug.h"

bool Utility::CreateDirByFilePath(const std::string& filePath) {
  const std::filesystem::path dir = std::filesystem::path(filePath).parent_path();
  if (dir.empty()) return true;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  // create_directories also returns false when it had nothing to create, so the error code decides
  // and not the result. The code left by the is_directory test has been overwritten by then.
  if (ec) {
    engine::log::Error("cannot create folder " + dir.string() + ": " + ec.message());
    return false;
  }
  return true;
}

bool Utility::CheckKwel(const engine::content::Loader* loader) {
  // A missing loader counts as failed, but nothing is logged for it.
  if (!loader) return false;
  if (loader->Error().empty()) return true;
  MDebug::Log(loader->Error());
  return false;
}

std::string Utility::Md5(std::span<const std::uint8_t> bytes) { return engine::content::Md5Hex(bytes); }

std::string Utility::Md5(std::string_view text) { return engine::content::Md5Hex(text); }

engine::Node* Utility::FindChildWithName(engine::Node* parent, std::string_view name) {
  if (!parent) return nullptr;
  if (parent->Name() == name) return parent;
  for (const auto& child : parent->Children()) {
    if (engine::Node* found = FindChildWithName(child.get(), name)) return found;
  }
  return nullptr;
}

void Utility::SetLayerRecursively(engine::Node* object, int layer) {
  if (!object) return;
  object->SetLayer(layer);
  for (const auto& child : object->Children()) SetLayerRecursively(child.get(), layer);
}

// Names match exactly, case included. The -1 lets the caller tell an unknown name from "Default",
// which is 0.
int Utility::NameToLayer(std::string_view layerName) {
  if (layerName == "Default") return 0;
  if (layerName == "Bullet") return Define::Layer::Bullet;
  if (layerName == "Guillotine") return Define::Layer::Guillotine;
  return -1;
}

void Utility::SetLayerRecursively(engine::Node* object, std::string_view layerName) {
  const int layer = NameToLayer(layerName);
  if (layer < 0) {
    engine::log::Error("SetLayerRecursively: no layer named " + std::string(layerName));
    return;
  }
  SetLayerRecursively(object, layer);
}

namespace {

// Query form: "+" stands for a space, then %XX sequences.
std::string UnescapeQueryPart(std::string_view part) {
  std::string plus(part);
  for (char& c : plus)
    if (c == '+') c = ' ';
  // Unescaping comes after the replacement so that an escaped plus survives: "a%2Bb+c" becomes
  // "a%2Bb c" and then "a+b c".
  return engine::net::UnescapeUrl(plus);
}

}  // namespace

std::map<std::string, std::string> Utility::HttpParseQuery(std::string_view query) {
  std::map<std::string, std::string> result;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (true) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    const auto eq = part.find('=');
    // For "?a=1&b=2=3&c=" this keeps a with "1" and c with an empty value, and skips b for its
    // second "=". Splitting before unescaping lets a value carry "%26" or "%3D" without being cut
    // there.
    if (eq != std::string_view::npos && part.find('=', eq + 1) == std::string_view::npos) {
      std::string key = UnescapeQueryPart(part.substr(0, eq));
      std::string value = UnescapeQueryPart(part.substr(eq + 1));
      MDebug::Log(key + ":" + value);
      result[std::move(key)] = std::move(value);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return result;
}

std::string Utility::FormatThousands(double value) {
  if (!std::isfinite(value)) return "";
  const double rounded = std::round(std::fabs(value));  // half away from zero
  // Anything that rounds to zero ends here, so -0.4 gives an empty text and not "-0".
  if (rounded < 1) return "";
  // Past the exact range of a double nothing useful is shown anyway; 2^63 keeps the cast defined.
  const auto whole = static_cast<unsigned long long>(std::fmin(rounded, 9.2e18));
  std::string digits = std::to_string(whole);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits left are a multiple of three: with "12345", at i = 2
    // three are left, giving "12,345". The test on i keeps "123" from starting with a comma.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

engine::Routine Utility::PlaxRollingIntLabel(engine::ui::Text* label, int start, int end, float elapse) {
  // The routine outlives the call and the label may be destroyed between frames, so it holds a
  // reference that can be tested after each wait instead of the raw pointer.
  engine::Ref<engine::ui::Text> text = label;
  if (!text) co_return;
  text->SetText("+" + std::to_string(start));
  float passed = 0;
  // With an elapse of zero or less the loop is skipped, which also avoids the division, and the
  // end value shows at once.
  while (passed < elapse) {
    co_await engine::NextFrame{};
    if (!text) co_return;
    passed += engine::Time::DeltaTime();
    if (passed >= elapse) break;
    // From start towards end, so a roll that does not begin at 0 does not jump back first.
    const double shown = start + static_cast<double>(passed / elapse) * (static_cast<double>(end) - start);
    text->SetText("+" + FormatThousands(shown));
  }
  // The last text comes from end itself, so no fraction is left over. A roll from 0 to 0 keeps
  // "+0", where FormatThousands would leave a bare "+".
  text->SetText("+" + (end == start ? std::to_string(end) : FormatThousands(end)));
}
