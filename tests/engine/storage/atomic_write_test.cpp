// An atomic write that fails part-way keeps the old file whole and leaves no temporary file.
// Tests run as root, so no permission stops a write: a child process with a small file-size
// limit makes the write itself fail, as a full disk would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/paths.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

// Writes `bytes` over `file` in a child whose files may not grow past `limit` bytes; the exit
// status is 0 when the write reported success, 1 when it reported failure with a reason.
int WriteWithSizeLimit(const fs::path& file, const std::string& bytes, rlim_t limit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
    rlimit lim{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(3);
    std::string error;
    const bool ok = engine::platform::WriteFileAtomically(file, bytes, &error);
    ::_exit(ok ? 0 : (error.empty() ? 2 : 1));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Files, FailedAtomicWriteKeepsTheOldFileAndNoTemporaryFile) {
  char tmpl[] = "/tmp/ramparts-atomic-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  const fs::path file = dir / "fileinfo.xml";
  const std::string old(100, 'o');
  std::string error;
  ASSERT_TRUE(engine::platform::WriteFileAtomically(file, old, &error)) << error;

  struct Case {
    const char* name;
    std::size_t size;  // of the new bytes, against a limit of 4096
  } cases[] = {
      {"past the limit at once", 64 * 1024},
      {"one byte past it", 4097},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteWithSizeLimit(file, std::string(c.size, 'n'), 4096), 1);
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"fileinfo.xml"});
  }
  // Within the limit the same child replaces the file: the failure above was the limit's.
  EXPECT_EQ(WriteWithSizeLimit(file, std::string(4096, 'n'), 4096), 0);
  EXPECT_EQ(ReadAll(file), std::string(4096, 'n'));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"fileinfo.xml"});
  fs::remove_all(dir);
}

}  // namespace
