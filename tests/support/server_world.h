#pragma once
// The client world (support/client_world.h) against the local game server.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "game/game_server.h"
#include "support/client_world.h"
#include "support/loopback_server.h"

namespace servertest {

// The client world against the local game server on a free loopback port: the server with a data
// folder of its own and its request lines in a scratch file, the transport pointed at it. The
// transport itself is not made: a test registers or subscribes what it records first, then calls
// HttpGameNetwork::Create().
class ServerWorld : public ClientWorld {
 protected:
  // `folder` names the server's scratch data folder (a random number is added).
  explicit ServerWorld(std::string folder) : folder_(std::move(folder)) {}

  void SetUp() override {
    ClientWorld::SetUp();
    if (HasFatalFailure()) return;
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
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ClientWorld::TearDown();
  }

  // The server's options before it starts (its clock, its faults' file ...).
  virtual void Configure(devserver::GameOptions&) {}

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

 private:
  std::string folder_;
};

}  // namespace servertest
