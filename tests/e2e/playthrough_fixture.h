#pragma once
// The whole client headless as a player meets it: the real start scene and game scene, every
// screen reached by taps through the test driver, the local game server in process on a free
// port from an empty data folder (with its seeded opponents), the battle content preloaded and a
// fixed step of 1/64 s. Each screen on the way is written as a PNG under <build>/playthrough/
// (and at half size under <build>/playthrough/small/, which scripts/screenshots copies to docs/).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "battle/hubs/battle_system.h"
#include "battle/hubs/monster_system.h"
#include "battle/world/battle_hooks.h"
#include "battle/world/battle_panel.h"
#include "engine/device/recording_host.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/popups/tip_panel.h"
#include "screens/hud/game_panel.h"
#include "screens/guide/guide_hooks.h"
#include "screens/hud/hud_hooks.h"
#include "screens/login/login_hooks.h"
#include "support/screen_fixture.h"

namespace playthrough {

namespace fs = std::filesystem;

inline constexpr double kStep = 1.0 / 64.0;
inline constexpr int kSecond = 64;

class Game : public screentest::ScreenWorld {
 protected:
  void SetUp() override {
    auto h = std::make_unique<engine::device::RecordingHost>();
    host = h.get();
    engine::device::SetHost(std::move(h));
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(PreloadBattleContent());
    e->SetFixedStep(kStep);
    // The server's clock runs with the client's frames, so that every timer of the game (training,
    // upgrades, yields) falls on the same frame in every run, however slow the machine.
    e->AddFrameSystem(engine::Phase::Input, this, [this] {
      ++frames;
      serverNow = kStart + std::llround(static_cast<double>(frames) * kStep * 1000.0);
    });
    InstallLoginHooks();
    InstallBattleHooks();
    InstallHudHooks();
    InstallGuideHooks();
    shots = fs::path(RAMPARTS_BINARY_DIR) / "playthrough";
    std::error_code ec;
    fs::remove_all(shots, ec);
    fs::create_directories(shots / "small", ec);
  }
  void TearDown() override {
    Hooks::ShowGamePanel = nullptr;
    Hooks::ShowBattlePanel = nullptr;
    Hooks::ShowGuidePanelAt = nullptr;
    Hooks::CloseGuidePanel = nullptr;
    ScreenWorld::TearDown();
    engine::device::SetHost(nullptr);
  }
  void ServerOptions(devserver::GameOptions& o) override {
    o.seedAccounts = true;
    o.clock = [this] { return serverNow.load(); };
  }

  // ---- Looking ------------------------------------------------------------------------------

  // The active node at a path under the canvas ("UI/GamePanel/..."), or null.
  engine::Node* At(const std::string& path) { return Drive().Find("Canvas/" + path); }
  bool Shown(const std::string& path) {
    engine::Node* n = At(path);
    return n && n->ActiveInHierarchy();
  }
  std::string Text(const std::string& path) { return Drive().TextOf("Canvas/" + path); }
  std::string Sprite(const std::string& path) {
    engine::Node* n = At(path);
    auto* im = n ? n->GetComponent<engine::ui::Image>() : nullptr;
    return im && im->GetSprite() ? im->GetSprite()->name : "";
  }
  std::string Toast() {
    return Shown("Top/TipPanel") ? Text("Top/TipPanel/Frame/Text") : std::string();
  }
  // Waits for a screen the player expects next; a failure names it.
  void Expect(const std::string& path, double seconds = 10) {
    ASSERT_TRUE(RunUntil([&] { return Shown(path); }, seconds)) << "the screen " << path << " did not show";
  }
  template <typename T>
  T* Panel(const std::string& path) {
    engine::Node* n = At(path);
    return n ? n->GetComponent<T>() : nullptr;
  }

  // ---- Touching -----------------------------------------------------------------------------

  // A request in flight shows the waiting blocker, which swallows taps, as it does a player's:
  // every touch waits until no request is in flight (timers of the game send some by themselves).
  void Settle() {
    ASSERT_TRUE(RunUntil([&] { return Idle() && !Shown("Top/WaitingPanel"); }, 30)) << "requests never end";
  }
  void Click(const std::string& canvasPath) {
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_TRUE(Drive().Click(canvasPath)) << Drive().LastError();
  }
  void ClickAt(engine::Vec2 at) {
    ASSERT_NO_FATAL_FAILURE(Settle());
    Drive().ClickAt(at);
  }

  // Taps a node under the canvas and lets its press effect (0.3 s) and every reply run.
  void Press(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(Click("Canvas/" + path));
    Frames(kSecond / 2);
    ASSERT_TRUE(RunUntilIdle()) << "requests after tapping " << path << " got no answer";
  }
  void Fill(const std::string& path, const std::string& text) {
    engine::Node* n = At(path);
    auto* field = n ? n->GetComponent<engine::ui::InputField>() : nullptr;
    ASSERT_NE(field, nullptr) << path;
    field->SetText("");
    ASSERT_NO_FATAL_FAILURE(Click("Canvas/" + path));
    Drive().Type(text);
    Frames(1);
    ASSERT_EQ(field->GetText(), text) << path;
  }
  void Seconds(double s) { Frames(static_cast<int>(s * kSecond)); }

  // ---- Pictures -----------------------------------------------------------------------------

  // The frame as <build>/playthrough/NN-name.png and a half-size copy; fails on a frame of
  // fewer than `colours` colours (a screen of one flat colour: nothing drawn) or when it cannot
  // be written.
  void Shot(const std::string& name, std::size_t minColours = 8) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++shotCount);
    const fs::path file = shots / (prefix + name + ".png");
    ASSERT_TRUE(Drive().Screenshot(file.string())) << Drive().LastError();
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 720; y += 4)
      for (int x = 0; x < 1280; x += 4) colours.insert(Renderer().ReadPixel(x, y) >> 8);
    EXPECT_GE(colours.size(), minColours) << file << " is nearly one colour";
    ASSERT_NO_FATAL_FAILURE(WriteHalf(file, shots / "small" / file.filename()));
  }

  static constexpr std::int64_t kStart = 1'767'268'800'000;  // 2026-01-01 12:00 UTC
  std::atomic<std::int64_t> serverNow{kStart};
  std::int64_t frames = 0;
  engine::device::RecordingHost* host = nullptr;
  fs::path shots;
  int shotCount = 0;

 private:
  // Each pixel of the copy is the mean of a 2 x 2 block, which keeps the text readable.
  static void WriteHalf(const fs::path& from, const fs::path& to) {
    SDL_Surface* loaded = IMG_Load(from.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* full = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(full, nullptr) << SDL_GetError();
    SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, full->w / 2, full->h / 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(half, nullptr) << SDL_GetError();
    for (int y = 0; y < half->h; ++y) {
      auto* out = static_cast<std::uint8_t*>(half->pixels) + y * half->pitch;
      const auto* a = static_cast<const std::uint8_t*>(full->pixels) + 2 * y * full->pitch;
      const auto* b = a + full->pitch;
      for (int x = 0; x < half->w; ++x)
        for (int c = 0; c < 4; ++c) {
          const int i = 8 * x + c;
          out[4 * x + c] = static_cast<std::uint8_t>((a[i] + a[i + 4] + b[i] + b[i + 4] + 2) / 4);
        }
    }
    const bool ok = IMG_SavePNG(half, to.string().c_str()) == 0;
    SDL_FreeSurface(half);
    SDL_FreeSurface(full);
    ASSERT_TRUE(ok) << to << ": " << IMG_GetError();
  }
};

}  // namespace playthrough
