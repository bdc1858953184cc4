// The devserver binary as scripts/play runs it: content folder and port from the command line,
// loopback only, stopped cleanly by SIGTERM.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Spawned {
  pid_t pid = -1;
  int out = -1;
};

// Runs args[0] as a path, without a PATH search, with stdout and stderr joined in one pipe whose
// read end the test has to close. The parent closes its own write end after the spawn, or a reader
// would not see the end of the output once the child has gone. On a failed spawn pid is -1, which
// the tests check where they go on to use the server.
Spawned Spawn(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Spawned s;
  if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) s.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  s.out = fds[0];
  return s;
}

// Reads the child's output until `part` shows up or `ms` pass.
std::string ReadUntil(int fd, const std::string& part, int ms) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The whole text is searched each time, so a part split over two reads is still found. The
  // result may hold more than the part, or lack it after the deadline or the end of the output, so
  // callers look for it again.
  while (text.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// Waits for the child to end; -1 when it is still running after `ms` (then it is killed).
int WaitExit(pid_t pid, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    // A death by signal becomes 128, a value that no test here expects, so a server killed by
    // SIGTERM does not pass for one that stopped by itself with 0.
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(DevServerProcess, ServesTheGivenFolderAndStopsOnSigterm) {
  const fs::path dir = fs::temp_directory_path() / ("ramparts-devserver-bin-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "res");
  std::ofstream(dir / "res" / "fileinfo.xml") << "<FileInfo/>";

  // Port 0 lets the system pick a free port, so runs side by side do not collide; the banner tells
  // which one it is.
  Spawned s = Spawn({DEVSERVER_BIN, "--content", dir.string(), "--port", "0", "--version", "1.2.3"});
  ASSERT_GT(s.pid, 0);
  const std::string banner = ReadUntil(s.out, "\n", 5000);
  const auto at = banner.find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << banner;
  // 17 is the length of the prefix searched for, so the port's digits start there.
  const int port = std::stoi(banner.substr(at + 17));
  ASSERT_GT(port, 0);

  auto v = testsupport::HttpGet(port, "/gameres/version.xml");
  ASSERT_TRUE(v);
  EXPECT_NE(v->body.find("version=\"1.2.3\""), std::string::npos);
  auto list = testsupport::HttpGet(port, "/gameres/android/res/fileinfo.xml");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->body, "<FileInfo/>");

  ::kill(s.pid, SIGTERM);
  EXPECT_EQ(WaitExit(s.pid, 5000), 0);
  ::close(s.out);
  fs::remove_all(dir);
}

TEST(DevServerProcess, CutSwitchFromTheCommandLine) {
  const fs::path dir = fs::temp_directory_path() / ("ramparts-devserver-cut-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "res");
  std::ofstream(dir / "res" / "a.model") << std::string(600, 'm');

  Spawned s = Spawn({DEVSERVER_BIN, "--content", dir.string(), "--port", "0", "--cut", "res/a.model"});
  ASSERT_GT(s.pid, 0);
  const std::string banner = ReadUntil(s.out, "\n", 5000);
  const auto at = banner.find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << banner;
  auto r = testsupport::HttpGet(std::stoi(banner.substr(at + 17)), "/gameres/android/res/a.model");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The named file has 600 bytes and arrives as 300, half of it, with status 200.
  EXPECT_EQ(r->body.size(), 300u);

  ::kill(s.pid, SIGTERM);
  EXPECT_EQ(WaitExit(s.pid, 5000), 0);
  ::close(s.out);
  fs::remove_all(dir);
}

TEST(DevServerProcess, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    // 2 is the exit for a command line that does not parse, such as a port above 65535 or an
    // option without its value; 1 is for a well-formed line whose content folder does not exist.
    int exit;
  } cases[] = {
      {{"--port", "70000"}, 2},
      {{"--port"}, 2},
      {{"--delay", "soon"}, 2},
      {{"--frobnicate"}, 2},
      {{"--tcp-split", "none"}, 2},
      {{"--tcp-port"}, 2},
      {{"--content", "/nonexistent/ramparts-content", "--port", "0"}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{DEVSERVER_BIN};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Spawned s = Spawn(args);
    ASSERT_GT(s.pid, 0);
    EXPECT_EQ(WaitExit(s.pid, 5000), c.exit) << c.args.front();
    ::close(s.out);
  }
}

TEST(DevServerProcess, GameServerOverTcp) {
  const fs::path dir = fs::temp_directory_path() / ("ramparts-devserver-tcp-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "res");
  Spawned help = Spawn({DEVSERVER_BIN, "--help"});
  // Reading stops once this option shows up, so the other names are expected before it in the help
  // text.
  const std::string usage = ReadUntil(help.out, "--tcp-no-heartbeat", 5000);
  EXPECT_EQ(WaitExit(help.pid, 5000), 0);
  ::close(help.out);
  for (const char* name : {"--tcp-port", "--tcp-split", "--tcp-join", "--tcp-close-mid-frame", "--tcp-no-heartbeat"})
    EXPECT_NE(usage.find(name), std::string::npos) << name;

  Spawned s = Spawn({DEVSERVER_BIN, "--content", dir.string(), "--port", "0", "--tcp-port", "0"});
  ASSERT_GT(s.pid, 0);
  std::string banner = ReadUntil(s.out, "TCP on 127.0.0.1:", 5000);
  const auto at = banner.find("TCP on 127.0.0.1:");
  // The wait can end right behind the colon, with digits of the port still in the pipe. Reading on
  // to the end of the line keeps a port like 54321 from being taken as 54.
  if (at != std::string::npos && banner.find('\n', at) == std::string::npos) banner += ReadUntil(s.out, "\n", 5000);
  ASSERT_NE(at, std::string::npos) << banner;
  const int port = std::stoi(banner.substr(at + 17));
  ASSERT_GT(port, 0);

  // A heartbeat (request 9 without a body) gets the empty reply body.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The first four bytes hold 11, the length of the whole message with these four included. The
  // size is passed outright since the data holds zero bytes. MSG_NOSIGNAL turns a closed
  // connection into an error instead of a signal that would end the test.
  ASSERT_EQ(::send(fd, "\x0b\x00\x00\x00\x06\x08\x09\x12\x00\x1a\x00", 11, MSG_NOSIGNAL), 11);
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  char reply[16];
  // The reply is only its own length, 4; the larger buffer would reveal surplus bytes.
  ASSERT_EQ(::recv(fd, reply, sizeof reply, 0), 4);
  EXPECT_EQ(std::string(reply, 4), std::string("\x04\x00\x00\x00", 4));
  ::close(fd);

  // A port asked for that is taken: the server does not start.
  Spawned second = Spawn({DEVSERVER_BIN, "--content", dir.string(), "--port", "0", "--tcp-port", std::to_string(port)});
  // Only the TCP port collides, since the HTTP port is 0 again; the exit is 1, as for a missing
  // content folder.
  EXPECT_EQ(WaitExit(second.pid, 5000), 1);
  ::close(second.out);

  ::kill(s.pid, SIGTERM);
  EXPECT_EQ(WaitExit(s.pid, 5000), 0);
  ::close(s.out);
  fs::remove_all(dir);
}

}  // namespace
