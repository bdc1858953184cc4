/*
 * Finds the folders for saved, packaged and scratch data, and writes files so that a crash leaves
 * no half-written one under the final name. A folder set by the application wins over the
 * environment and the settings; an empty path brings the default back. The two writable folders
 * are created each time they are asked for, so a folder deleted while running comes back.
 */
#include "engine/platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <system_error>

#include "engine/core/settings.h"

namespace engine::platform {
namespace {

std::filesystem::path g_persistent;
std::filesystem::path g_packaged;
std::filesystem::path g_temporary;

std::filesystem::path EnvPath(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::filesystem::path(v) : std::filesystem::path();
}

// Failure to create the folder is not reported here; it shows when a file in it is opened.
std::filesystem::path Ensure(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  // On Linux this link names the running binary, so the result does not depend on the working
  // directory, which is only the fallback.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace

std::filesystem::path PersistentDataPath() {
  if (!g_persistent.empty()) return Ensure(g_persistent);
  auto base = EnvPath("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as it would move with the working directory. Without HOME
  // the data goes under the scratch folder.
  if (base.empty() || !base.is_absolute()) {
    auto home = EnvPath("HOME");
    base = home.empty() ? TemporaryCachePath() / "data" : home / ".local" / "share";
  }
  return Ensure(base / Settings().folders.data);
}

void SetPersistentDataPath(std::filesystem::path dir) { g_persistent = std::move(dir); }

std::filesystem::path PackagedDataPath() {
  if (!g_packaged.empty()) return g_packaged;
  return ExecutableDir() / Settings().folders.packaged;
}

void SetPackagedDataPath(std::filesystem::path dir) { g_packaged = std::move(dir); }

std::filesystem::path TemporaryCachePath() {
  if (!g_temporary.empty()) return Ensure(g_temporary);
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // The user id keeps users who share one temporary folder apart: user 1000 gets a name ending in
  // "-1000".
  return Ensure(base / (Settings().folders.temporary + "-" + std::to_string(::getuid())));
}

void SetTemporaryCachePath(std::filesystem::path dir) { g_temporary = std::move(dir); }

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                         unsigned mode) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path.string() + ": " + why;
    return false;
  };
  std::error_code ec;
  const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::create_directories(dir, ec);
  std::random_device rd;
  // In the target's own folder, because rename cannot cross file systems. The random suffix keeps
  // writers apart, and O_EXCL refuses a name that already exists.
  const auto tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rd()));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return fail("cannot create a temporary file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      std::filesystem::remove(tmp, ec);
      return fail("write failed");
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::filesystem::remove(tmp, ec);
    return fail("flush failed");
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fail("rename failed");
  }
  // The rename itself reaches the disk with the folder.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool IsContainedRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The test is <= so that a trailing slash is caught: for "a/" start becomes 2, the size, and the
  // empty last part is refused. For "a/b" start ends at 4 and the path passes.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace engine::platform
