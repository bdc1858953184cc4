#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::platform {

// Writable per-user data: the --data-dir argument when given, else
// $XDG_DATA_HOME/ramparts (~/.local/share/ramparts). Made on first use.
std::filesystem::path PersistentDataPath();
void SetPersistentDataPath(std::filesystem::path dir);

// Read-only data shipped with the build (the content compiler's output):
// set by the application, else $RAMPARTS_PACKAGED_DATA, else "packaged" next
// to the executable.
std::filesystem::path PackagedDataPath();
void SetPackagedDataPath(std::filesystem::path dir);

// Scratch space that may vanish between runs: $TMPDIR/ramparts-<uid>.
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
