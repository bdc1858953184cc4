/*
 * Holds integers and strings in two maps and moves them to and from one JSON document. Load
 * replaces the maps with the file's contents, changes in memory raise the dirty flag, and Save
 * writes both maps and lowers it. Device() ties one loaded instance to the current engine, whose
 * end triggers a last save if changes remain.
 */
#include "engine/storage/preferences.h"

#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/paths.h"

namespace engine::storage {

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {}

namespace {

// The device preferences of one engine. Whatever is still unsaved when the engine ends (after
// every node's OnDestroy) is written then, into the folder they were read from.
struct DevicePreferences {
  std::unique_ptr<Preferences> prefs;
  ~DevicePreferences() {
    if (prefs && prefs->Dirty()) prefs->Save();
  }
};

}  // namespace

Preferences& Preferences::Device() {
  auto& slot = Engine::Current().Attached<DevicePreferences>();
  if (!slot.prefs) {
    slot.prefs = std::make_unique<Preferences>(platform::PersistentDataPath() / kFileName);
    slot.prefs->Load();
  }
  return *slot.prefs;
}

bool Preferences::Load() {
  // Cleared first, so a missing or damaged file leaves an empty set, not the earlier values.
  ints_.clear();
  strings_.clear();
  dirty_ = false;
  std::error_code ec;
  if (file_.empty() || !std::filesystem::exists(file_, ec)) return true;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad syntax gives a discarded value instead of a throw. Valid JSON that is
  // not an object, such as [1], counts as damaged too.
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    const auto aside = file_.string() + ".damaged";
    std::filesystem::rename(file_, aside, ec);
    log::Error("preferences file " + file_.string() + " is damaged; kept as " + aside);
    return false;
  }
  if (auto it = doc.find("ints"); it != doc.end() && it->is_object()) {
    for (const auto& [k, v] : it->items()) {
      if (!v.is_number_integer()) continue;
      const auto n = v.get<long long>();
      // Checked before the cast: 3000000000 does not fit an int, so that entry is skipped and the
      // others still load.
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) continue;
      ints_[k] = static_cast<int>(n);
    }
  }
  if (auto it = doc.find("strings"); it != doc.end() && it->is_object()) {
    for (const auto& [k, v] : it->items())
      if (v.is_string()) strings_[k] = v.get<std::string>();
  }
  return true;
}

bool Preferences::Save() {
  if (file_.empty()) return false;
  nlohmann::json doc = {{"ints", nlohmann::json::object()}, {"strings", nlohmann::json::object()}};
  for (const auto& [k, v] : ints_) doc["ints"][k] = v;
  for (const auto& [k, v] : strings_) doc["strings"][k] = v;
  std::string error;
  // Replacement characters instead of a throw for a string that is not UTF-8.
  const std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!platform::WriteFileAtomically(file_, text, &error)) {
    log::Error("preferences not saved: " + error);
    return false;
  }
  // Lowered after a successful write alone, so a failed save leaves the changes marked for the
  // next attempt.
  dirty_ = false;
  return true;
}

int Preferences::GetInt(std::string_view key, int fallback) const {
  auto it = ints_.find(key);
  return it == ints_.end() ? fallback : it->second;
}

void Preferences::SetInt(std::string_view key, int value) {
  // Removes a string under the same key, so after this call the key has one type and GetString
  // returns its fallback.
  strings_.erase(std::string(key));
  ints_[std::string(key)] = value;
  dirty_ = true;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  auto it = strings_.find(key);
  return it == strings_.end() ? std::string(fallback) : it->second;
}

void Preferences::SetString(std::string_view key, std::string value) {
  ints_.erase(std::string(key));
  strings_[std::string(key)] = std::move(value);
  dirty_ = true;
}

bool Preferences::HasKey(std::string_view key) const {
  return ints_.find(key) != ints_.end() || strings_.find(key) != strings_.end();
}

// A key that is in neither map leaves the dirty flag as it was, so it causes no needless save.
void Preferences::DeleteKey(std::string_view key) {
  if (auto it = ints_.find(key); it != ints_.end()) {
    ints_.erase(it);
    dirty_ = true;
  }
  if (auto it = strings_.find(key); it != strings_.end()) {
    strings_.erase(it);
    dirty_ = true;
  }
}

void Preferences::DeleteAll() {
  ints_.clear();
  strings_.clear();
  dirty_ = true;
}

}  // namespace engine::storage
