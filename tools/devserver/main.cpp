// devserver: the local server the client and the end-to-end tests talk to, bound to 127.0.0.1.
// It serves the content update (/gameres/...) and, on the same httplib::Server, the game protocol
// (POST /client).
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "game/game_server.h"
#include "game/switches.h"
#include "game/tcp_listener.h"
#include "resource_server.h"

namespace {

// The usage text repeats this number and must change with it.
constexpr int kDefaultPort = 9402;

void Usage(FILE* out) {
  std::fputs(
      "usage: devserver [options]\n"
      "  --content DIR        content output served under /gameres/android/\n"
      "                       (default: content/out of the build this binary belongs to)\n"
      "  --port N             port on 127.0.0.1 (default 9402; 0 picks a free one)\n"
      "  --version X.Y.Z      newest client version named by /gameres/version.xml (default 1.0.3)\n"
      "  --download-url URL   address the update prompt opens\n"
      "faults:\n"
      "  --delay MS           wait MS milliseconds before every reply\n"
      "  --fail PATH          answer 404 for this content path (repeatable)\n"
      "  --truncate PATH      send only half of this content path, then close (repeatable)\n"
      "  --cut PATH           send half of this content path without a length, then close, so\n"
      "                       the reply looks whole (repeatable)\n"
      "  --refuse             answer 503 to every /gameres request\n",
      out);
  std::fputs(devserver::GameUsage().c_str(), out);
  std::fputs(devserver::TcpUsage().c_str(), out);
}

// Goes by the binary's own path, so the result does not depend on the working directory. The first
// parent_path drops the file name, the next two drop `devserver` and `tools`. Only when the link
// cannot be read is the answer relative to the working directory.
std::filesystem::path DefaultContent() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "content/out";
  // <build>/tools/devserver/devserver -> <build>/content/out
  return self.parent_path().parent_path().parent_path() / "content" / "out";
}

bool ParseInt(const std::string& text, int lo, int hi, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "80x" leaves `end` at the x and is
  // refused. An empty text would otherwise pass as 0. A number too big for long comes back as the
  // largest long, which is above the ranges used here. On refusal `*out` keeps its value.
  if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// The game server on `server`. When it cannot start, POST /client answers 503 with the reason, so
// that the resource side still serves a content-only run.
// `note` gets the line to print once the server listens.
std::unique_ptr<devserver::GameServer> StartGame(devserver::GameSwitches& game, httplib::Server& server,
                                                 std::string* note) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The defaults are written back into `game`, and the note below reads the folder from there
  // because `o` is moved away.
  if (game.dataDir.empty()) game.dataDir = ec ? std::filesystem::path("devserver-data") : self.parent_path() / "data";
  if (game.referenceFile.empty()) game.referenceFile = DefaultContent() / "res" / "bins" / "reference.bytes";
  devserver::GameOptions o;
  o.dataDir = game.dataDir;
  o.referenceFile = game.referenceFile;
  o.faults = game.faults;
  o.rules = game.rules;
  o.seedAccounts = game.seedAccounts;
  try {
    auto started = std::make_unique<devserver::GameServer>(std::move(o));
    started->Mount(server);
    *note = "devserver: game data in " + game.dataDir.string();
    return started;
  } catch (const std::exception& e) {
    const std::string why = std::string("game server not started: ") + e.what();
    *note = "devserver: " + why;
    // The reason is captured by copy, because the handler runs when the exception and this
    // function are long gone.
    server.Post("/client", [why](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content(why + "\n", "text/plain");
    });
    return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  devserver::ResourceOptions options;
  options.content = DefaultContent();
  devserver::GameSwitches game;
  devserver::TcpSwitches tcp;
  int port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` on to the value, so the loop does not read it as an option. Whatever comes next is
    // taken, even if it starts with dashes; if nothing does, the program ends with code 2.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "devserver: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      *out = argv[++i];
    };
    std::string v;
    std::string gameError;
    // The game switches are tried first, then the TCP ones, then those below, so a name taken
    // earlier does not reach a later branch. A switch can be recognised and still be bad: the call
    // then returns true and `gameError` holds the reason.
    if (devserver::TakeGameSwitch(arg, [&] { value(&v); return v; }, &game, &gameError)) {
      if (!gameError.empty()) {
        std::fprintf(stderr, "devserver: %s\n", gameError.c_str());
        return 2;
      }
    } else if (devserver::TakeTcpSwitch(arg, [&] { value(&v); return v; }, &tcp, &gameError)) {
      if (!gameError.empty()) {
        std::fprintf(stderr, "devserver: %s\n", gameError.c_str());
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--content") {
      value(&v);
      options.content = v;
    } else if (arg == "--port") {
      value(&v);
      if (!ParseInt(v, 0, 65535, &port)) {
        std::fprintf(stderr, "devserver: bad port %s\n", v.c_str());
        return 2;
      }
    } else if (arg == "--version") {
      value(&options.version);
    } else if (arg == "--download-url") {
      value(&options.downloadUrl);
    } else if (arg == "--delay") {
      value(&v);
      if (!ParseInt(v, 0, 600000, &options.delayMs)) {
        std::fprintf(stderr, "devserver: bad delay %s\n", v.c_str());
        return 2;
      }
    } else if (arg == "--fail") {
      value(&v);
      // Compared exactly with the part of the request path after /gameres/android/, so the value
      // has to be written without a leading slash.
      options.failPaths.insert(v);
    } else if (arg == "--truncate") {
      value(&v);
      options.truncatePaths.insert(v);
    } else if (arg == "--cut") {
      value(&v);
      options.cutPaths.insert(v);
    } else if (arg == "--refuse") {
      options.refuseAll = true;
    } else {
      std::fprintf(stderr, "devserver: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.content, ec)) {
    std::fprintf(stderr, "devserver: content folder %s not found (build the content first)\n",
                 options.content.string().c_str());
    return 1;
  }

  // SIGINT and SIGTERM are taken by a waiting thread, which stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread is started, since new threads inherit the mask. A thread with
  // these signals unblocked could receive one, and the default action would end the process before
  // sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-reply must not end the server.
  std::signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  devserver::ResourceServer resources(options);
  resources.Mount(server);
  std::string gameNote;
  std::unique_ptr<devserver::GameServer> gameServer = StartGame(game, server, &gameNote);
  // A failed game server ends the run only when `dataGiven` or `referenceGiven` is set; otherwise
  // the resources are still served.
  if (!gameServer && (game.dataGiven || game.referenceGiven)) {
    std::fprintf(stderr, "%s\n", gameNote.c_str());
    return 1;
  }

  // Binding is separate from serving so that the real port can be printed first; with port 0 the
  // system picks it. bind_to_port returns only a bool, which is turned into the port or -1 to
  // match the other call.
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("devserver: listening on http://127.0.0.1:%d (content %s)\n", bound, options.content.string().c_str());
  std::printf("%s\n", gameNote.c_str());

  // The same rules over a TCP stream. The default port may be taken by another local server:
  // then this one runs without it; a port asked for must be had.
  std::unique_ptr<devserver::TcpListener> tcpListener;
  try {
    devserver::TcpListener::Answer answer;
    if (gameServer) answer = devserver::TcpListener::AnswerWith(*gameServer);
    tcpListener = std::make_unique<devserver::TcpListener>(tcp.port, answer, tcp.shaping);
    std::printf("devserver: game server over TCP on 127.0.0.1:%d\n", tcpListener->Port());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devserver: %s\n", e.what());
    if (tcp.portGiven) return 1;
  }
  // Into a pipe, stdout is fully buffered, and the listening call below blocks. Without the flush,
  // a program waiting to read the port would see nothing.
  std::fflush(stdout);

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (gameServer) gameServer->Stop();
    if (tcpListener) tcpListener->Stop();
    // The HTTP server is stopped last, because this ends listen_after_bind and lets main return,
    // which destroys the objects this thread refers to.
    server.stop();
  });
  // Detached, because listening may also end without a signal, and a join would then wait for ever
  // in sigwait.
  stopper.detach();
  server.listen_after_bind();
  return 0;
}
