// The devserver binary as a game server: what it acknowledged survives a kill -9.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "account.pb.h"
#include "game_fixture.h"
#include "player.pb.h"

// Starts the real server and client binaries as child processes and judges them from outside, by
// their output, exit codes and replies over HTTP. Child owns one process and the read end of a
// pipe that carries its stdout and stderr. For a server, Port() has to come first: it waits for
// the banner and yields the number that peers and clients connect to. Clients are drained with
// ReadAll() before Wait() collects their exit code.
extern char** environ;

namespace gametest {
namespace {

class Child {
 public:
  // The strings in `args` are only borrowed while the process is spawned. The first one is used as
  // a path as it stands, without a PATH search.
  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // After a failed spawn pid_ stays -1, which turns Kill() and Wait() into no-ops.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // The parent's copy of the write end goes as well: while it stayed open, read() could not
    // report the end of the output once the child had exited.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    Kill(SIGKILL);
    if (out_ >= 0) ::close(out_);
  }
  // Everything the child writes until it ends (at most `ms`).
  std::string ReadAll(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{out_, POLLIN, 0};
      // Waiting in slices of 50 ms lets the loop look at the deadline even when the child stays
      // silent.
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) break;
      text_.append(buf, static_cast<std::size_t>(n));
    }
    return text_;
  }
  // The exit code once it ended by itself; -1 otherwise.
  int Wait() {
    int status = 0;
    // This wait has no time limit, so drain the output first: a child blocked on a full pipe would
    // never exit.
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    // Once reaped, the number may be given to another process, so a later Kill() must not signal
    // it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The port from the banner, or 0.
  int Port() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const auto at = text_.find("http://127.0.0.1:");
      if (at != std::string::npos && text_.find('\n', at) != std::string::npos) return std::stoi(text_.substr(at + 17));
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) break;
      text_.append(buf, static_cast<std::size_t>(n));
    }
    return 0;
  }
  // Returns only after the process has been reaped, so the data folder can then be handed to
  // another server or deleted.
  void Kill(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  const std::string& Output() const { return text_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
};

TEST(GameServerProcess, KillBetweenRequestsLosesNothingAcknowledged) {
  ASSERT_TRUE(fs::exists(ReferenceFile()));
  const fs::path data = FreshDir("kill");
  const std::vector<std::string> args{DEVSERVER_BIN, "--port", "0", "--data", data.string(), "--reference",
                                      ReferenceFile().string()};
  std::vector<std::pair<std::string, std::string>> sessions;  // (session, user) per account
  {
    Child server(args);
    const int port = server.Port();
    ASSERT_GT(port, 0) << server.Output();
    for (const char* name : {"alice", "bob", "carol"}) {
      Peer p(port);
      wire::C2SRegister reg;
      reg.set_account(name);
      reg.set_password(std::string("pw-") + name);
      // Code 1 means accepted; registering a taken name further down gives 4.
      ASSERT_EQ(p.Send(3, reg).records.at(0).As<wire::S2CRegister>().error_code(), 1);
      wire::C2SLogin login;
      login.set_account(name);
      login.set_password(std::string("pw-") + name);
      ASSERT_EQ(p.Send(1, login).Ids().size(), 7u);
      sessions.emplace_back(p.sessionId, p.userId);
    }
    // Killed right after the last acknowledged reply, with no chance to clean up.
    server.Kill(SIGKILL);
  }
  // The same arguments mean the same data folder, while port 0 may lead to a different port, so it
  // is read from the banner again.
  Child again(args);
  const int port = again.Port();
  ASSERT_GT(port, 0) << again.Output();
  for (const auto& [session, user] : sessions) {
    Peer p(port);
    p.sessionId = session;
    p.userId = user;
    // No login happens on the new server: a lone record 44 shows that the old session and user ids
    // are still honoured.
    EXPECT_EQ(p.Send(43, wire::C2SChallengedInfo()).Ids(), std::vector<int>{44});
  }
  Peer p(port);
  wire::C2SRegister reg;
  reg.set_account("carol");
  reg.set_password("other");
  // The other password makes no difference: the name itself must have survived as taken.
  EXPECT_EQ(p.Send(3, reg).records.at(0).As<wire::S2CRegister>().error_code(), 4);
  wire::C2SLogin login;
  login.set_account("bob");
  login.set_password("pw-bob");
  EXPECT_EQ(p.Send(1, login).records.at(0).As<wire::S2CLogin>().error_code(), 1);
  again.Kill(SIGTERM);
  std::error_code ec;
  fs::remove_all(data, ec);
}

TEST(GameServerProcess, TheCommandLineClientRegistersLogsInAndPrintsTheRecords) {
  const fs::path data = FreshDir("client");
  Child server({DEVSERVER_BIN, "--port", "0", "--data", data.string(), "--reference", ReferenceFile().string()});
  const int port = server.Port();
  ASSERT_GT(port, 0) << server.Output();
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  Child reg({DEVCLIENT_BIN, "--server", url, "register", "alice", "tower-pw"});
  // Reading to the end of the output comes before Wait(), which could otherwise hang on a full
  // pipe.
  const std::string regOut = reg.ReadAll(30000);
  EXPECT_EQ(reg.Wait(), 0) << regOut;
  EXPECT_NE(regOut.find("error_code: OK"), std::string::npos) << regOut;
  // After the password come pairs of request id and body, here request 43 with an empty body.
  Child login({DEVCLIENT_BIN, "--server", url, "login", "alice", "tower-pw", "43", ""});
  const std::string out = login.ReadAll(30000);
  EXPECT_EQ(login.Wait(), 0) << out;
  for (const char* part : {"< record 2,", "< record 14,", "< record 16,", "< record 26,", "< record 44,", "< record 52,",
                           "< record 12,", "name: \"alice\"", "> request 43"})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  EXPECT_EQ(out.find("tower-pw"), std::string::npos);
  // The record 44 asked for, behind the one pushed at the login.
  EXPECT_NE(out.find("< record 44,", out.find("> request 43")), std::string::npos);
  Child bad({DEVCLIENT_BIN, "--server", url, "login", "alice"});
  bad.ReadAll(10000);
  // A login without its password is a usage error with its own exit code, 2.
  EXPECT_EQ(bad.Wait(), 2);
  server.Kill(SIGTERM);
  std::error_code ec;
  fs::remove_all(data, ec);
}

TEST(GameServerProcess, SeedAccountsAndTheFastClockFromTheCommandLine) {
  const fs::path data = FreshDir("seeded");
  Child server({DEVSERVER_BIN, "--port", "0", "--data", data.string(), "--reference", ReferenceFile().string(),
                "--seed-accounts", "--fast", "60", "--rule", "match-gold=0"});
  const int port = server.Port();
  ASSERT_GT(port, 0) << server.Output();
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  Child reg({DEVCLIENT_BIN, "--server", url, "register", "dora", "pw"});
  reg.ReadAll(30000);
  ASSERT_EQ(reg.Wait(), 0);
  // A fresh server matches at once; an upgrade of 60 s runs 1 s.
  Child login({DEVCLIENT_BIN, "--server", url, "login", "dora", "pw", "41", "", "23", "condition_type: 1"});
  const std::string out = login.ReadAll(30000);
  EXPECT_EQ(login.Wait(), 0) << out;
  EXPECT_NE(out.find("challenged_account: \"seed-"), std::string::npos) << out;
  // If the request 23 line is absent, the inner find gives npos and so does the outer one, which
  // the ASSERT below catches.
  const auto stamp = out.find("time_stamp: ", out.find("> request 23"));
  // Searching backwards from the stamp picks the closest server_time before it, not one from an
  // earlier record.
  const auto server_time = out.rfind("server_time", stamp);
  ASSERT_NE(stamp, std::string::npos) << out;
  ASSERT_NE(server_time, std::string::npos) << out;
  // "time_stamp: " has 12 characters. With npos the sum would wrap to 11 and parse unrelated text,
  // hence the ASSERTs before it.
  const long long finish = std::stoll(out.substr(stamp + 12));
  const long long now = std::stoll(out.substr(out.find_first_of("0123456789", server_time)));
  // 60,000 ms divided by the factor 60 leaves 1000 ms.
  EXPECT_EQ(finish - now, 1000) << out;
  server.Kill(SIGTERM);
  std::error_code ec;
  fs::remove_all(data, ec);
}

TEST(GameServerProcess, ExplicitDataOrReferenceThatCannotBeUsedStopsTheStart) {
  const fs::path data = FreshDir("bad");
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"--reference", "/nonexistent/reference.bytes", "--data", data.string()}},
      {{"--reference", ReferenceFile().string(), "--data", "/proc/ramparts-no-such-folder"}},
      {{"--fault", "wobble"}},
      {{"--fast", "0"}},
      {{"--rule", "loot-percent=101"}},
      {{"--rule", "wobble=1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{DEVSERVER_BIN, "--port", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child child(args);
    // Port() gives 0 as soon as the pipe ends without a banner. It also collects the text that the
    // next check needs, so it has to run first.
    EXPECT_EQ(child.Port(), 0) << c.args.back() << "\n" << child.Output();
    EXPECT_FALSE(child.Output().empty());
  }
  std::error_code ec;
  fs::remove_all(data, ec);
}

}  // namespace
}  // namespace gametest
