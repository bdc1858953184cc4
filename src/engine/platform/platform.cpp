/*
 * Carries quit requests, quit handlers and opened web addresses between the application and the
 * system. Quit and AddQuitHandler subscribe RunQuitHandlers to the current engine's Quitting
 * event, so handlers run at shutdown, not at the moment of the request. The state is global to the
 * process and has no lock.
 */
#include "engine/platform/platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/log/log.h"
#include "engine/net/url.h"

extern char** environ;

namespace engine::platform {
namespace {

bool g_quit = false;
bool g_quit_ran = false;
int g_next_handler = 1;
std::vector<std::pair<int, std::function<void()>>> g_handlers;
std::function<bool(const std::string&)> g_opener;

bool LaunchBrowser(const std::string& url) {
  // xdg-open gets the address as one argument; no shell ever parses it.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log::Error("cannot start the browser for " + url);
    return false;
  }
  // Reap it off the main thread so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

const std::string& Name() { return Settings().platform_name; }

void AttachTo(Engine& engine) {
  // The address of g_handlers serves as the subscriber's identity, so attaching twice to one
  // engine still subscribes once.
  if (engine.Quitting.HasOwner(&g_handlers)) return;
  engine.Quitting.Subscribe(&g_handlers, [] { RunQuitHandlers(); });
}

void Quit() {
  g_quit = true;
  // Without a current engine only the flag is set, for QuitRequested to report.
  if (Engine* e = Engine::CurrentOrNull()) {
    AttachTo(*e);
    e->Quit();
  }
}
bool QuitRequested() { return g_quit; }
void ClearQuitRequest() {
  g_quit = false;
  // Lets the handlers run again at the next shutdown.
  g_quit_ran = false;
}

int AddQuitHandler(std::function<void()> fn) {
  const int id = g_next_handler++;
  g_handlers.emplace_back(id, std::move(fn));
  if (Engine* e = Engine::CurrentOrNull()) AttachTo(*e);
  return id;
}

void RemoveQuitHandler(int id) {
  std::erase_if(g_handlers, [id](const auto& h) { return h.first == id; });
}

void RunQuitHandlers() {
  if (g_quit_ran) return;
  // Set before the loop, so a handler that leads back here does not start a second round.
  g_quit_ran = true;
  // Iterates over a copy, because a handler may add or remove handlers; such changes do not affect
  // this round.
  const auto handlers = g_handlers;
  for (const auto& [id, fn] : handlers) {
    try {
      fn();
    } catch (const std::exception& e) {
      log::Error(std::string("quit handler failed: ") + e.what());
    } catch (...) {
      log::Error("quit handler failed");
    }
  }
}

bool OpenUrl(std::string_view url) {
  const std::string text(url);
  bool clean = !text.empty();
  // Unsigned matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and count as
  // control characters.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) clean = false;
  if (!clean || !net::IsHttpUrl(text) || text.rfind("-", 0) == 0) {
    log::Error("refused to open an address that is not http or https: " + text);
    return false;
  }
  if (g_opener) return g_opener(text);
  return LaunchBrowser(text);
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) { g_opener = std::move(opener); }

}  // namespace engine::platform
