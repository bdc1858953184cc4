#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::platform {

// Writable per-user data: the folder set here (the application's command line), else
// $XDG_DATA_HOME/<data folder> (~/.local/share/<data folder>; EngineSettings::folders). Made on
// first use.
std::filesystem::path PersistentDataPath();
void SetPersistentDataPath(std::filesystem::path dir);

// Read-only data shipped with the build: the folder set by the application, else the packaged
// folder name of the settings next to the executable.
std::filesystem::path PackagedDataPath();
void SetPackagedDataPath(std::filesystem::path dir);

// Scratch space that may vanish between runs: the folder set here, else
// $TMPDIR/<temporary folder>-<uid>.
std::filesystem::path TemporaryCachePath();
void SetTemporaryCachePath(std::filesystem::path dir);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk
// and renames it over `path`: readers see the old file or the new one, never
// half of one. Creates missing folders. The new file is private to the user
// unless `mode` says otherwise (the umask still applies). False with a reason
// on failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                         unsigned mode = 0600);

// A path that stays inside whatever folder it is joined to: relative, parts
// split by "/" only, none of them empty, "." or "..", and no ":" or NUL.
bool IsContainedRelativePath(std::string_view path);

}  // namespace engine::platform
