#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine::storage {

// Device preferences: integers and strings by key, kept in one JSON file
// ({"ints": {...}, "strings": {...}}) that Save() replaces atomically.
// Passwords do not belong here (see CredentialStore).
class Preferences {
 public:
  explicit Preferences(std::filesystem::path file = {});

  // The current engine's device preferences: read from the persistent-data folder on first use in
  // that engine and kept for its life; what is unsaved when it ends is written then. A later
  // engine (a test, another data folder) reads its own.
  static Preferences& Device();
  static constexpr const char* kFileName = "preferences.json";

  // Reads the file; a missing file is an empty set. A damaged file is moved
  // aside (".damaged") and logged, so nothing is silently overwritten.
  bool Load();
  // Writes every value; false with a log line on failure (the values stay).
  bool Save();
  const std::filesystem::path& File() const { return file_; }
  void SetFile(std::filesystem::path file) { file_ = std::move(file); }

  int GetInt(std::string_view key, int fallback = 0) const;
  void SetInt(std::string_view key, int value);
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetString(std::string_view key, std::string value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Changed since the last Load or Save.
  bool Dirty() const { return dirty_; }

 private:
  std::filesystem::path file_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, std::string, std::less<>> strings_;
  bool dirty_ = false;
};

}  // namespace engine::storage
