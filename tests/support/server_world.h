#pragma once
// A framework world against the local game server on a free loopback port: the build's
// reference data read, fresh player records, a panel manager, the server with a data folder of
// its own and its request lines in a scratch file, the transport pointed at it, and the client's
// log lines kept (logging on). The transport itself is not made: a test registers or subscribes
// what it records first, then calls HttpGameNetwork::Create().
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "framework/core/global.h"
#include "framework/core/runtime_setting.h"
#include "game/game_server.h"
#include "protocol/http/http_game_network.h"
#include "support/framework_harness.h"
#include "support/loopback_server.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace servertest {

class ServerWorld : public fwtest::World {
 protected:
  // `folder` names the server's scratch data folder (a random number is added).
  explicit ServerWorld(std::string folder) : folder_(std::move(folder)) {}

  void SetUp() override {
    World::SetUp();
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    GlobalConfig::InitBin();
    ASSERT_TRUE(GlobalConfig::AnalyzeBin(tabletest::ReadBytes(tabletest::BuiltReferenceData())));
    engine::log::SetEnabled(true);
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
    Global::IsShowLog = true;
    manager = MakeManager();

    dir = std::filesystem::temp_directory_path() / (folder_ + "-" + std::to_string(std::random_device{}()));
    devserver::GameOptions o;
    o.dataDir = dir;
    o.referenceFile = tabletest::BuiltReferenceData();
    serverLog = std::tmpfile();
    o.logTo = serverLog;
    Configure(o);
    game = std::make_unique<devserver::GameServer>(o);
    game->Mount(http.server());
    http.Start();
    RuntimeSetting::HttpGameServer = "http://127.0.0.1:" + std::to_string(http.port());
  }

  void TearDown() override {
    if (game) game->Stop();
    http.Stop();
    game.reset();
    if (serverLog) std::fclose(serverLog);
    serverLog = nullptr;
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    RuntimeSetting::HttpGameServer.clear();
    GlobalConfig::InitBin();
    engine::log::SetSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    World::TearDown();
  }

  // The server's options before it starts (its clock, its faults' file ...).
  virtual void Configure(devserver::GameOptions&) {}

  bool Idle() { return !HttpGameNetwork::IsPosting() && HttpGameNetwork::msgBufList.empty(); }
  // Frames until `done`, with real time for the server while a request is out.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      for (int k = 0; k < 20 && engine::net::ActiveRequests() > 0; ++k) engine::net::PumpWait(1);
      Frames(1);
    }
    return done();
  }
  // Frames until the queue is empty and two more, in which panels shown or closed settle; true
  // when it was empty and still is.
  bool Settle(double seconds = 60) {
    const bool idle = RunUntil([&] { return Idle(); }, seconds);
    Frames(2);
    return idle && Idle();
  }

  bool Logged(std::string_view part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The server's own request lines.
  std::string ServerLog() {
    std::string text;
    std::fflush(serverLog);
    std::rewind(serverLog);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, serverLog)) > 0) text.append(buf, n);
    return text;
  }

  std::filesystem::path dir;
  std::FILE* serverLog = nullptr;
  std::unique_ptr<devserver::GameServer> game;
  testsupport::HttpServer http;
  UIManager* manager = nullptr;
  std::vector<std::string> logs;

 private:
  std::string folder_;
};

}  // namespace servertest
