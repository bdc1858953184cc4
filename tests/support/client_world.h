#pragma once
// A framework world for the client's side of the wire: the build's reference data read, fresh
// player records, a panel manager, and the client's log lines kept (logging on); frames run with
// real time for the peer while a request is out. A test points RuntimeSetting::HttpGameServer at
// its peer (support/server_world.h: the local game server).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "framework/core/global.h"
#include "framework/core/runtime_setting.h"
#include "protocol/http/http_game_network.h"
#include "support/framework_harness.h"
#include "support/player_state.h"
#include "support/table_test_util.h"

namespace servertest {

class ClientWorld : public fwtest::World {
 protected:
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
  }

  void TearDown() override {
    HttpGameNetwork::ResetForTests();
    playertest::ResetPlayerState();
    RuntimeSetting::HttpGameServer.clear();
    GlobalConfig::InitBin();
    engine::log::SetSink(nullptr);
    World::TearDown();
  }

  bool Idle() { return !HttpGameNetwork::IsPosting() && HttpGameNetwork::msgBufList.empty(); }
  // Frames until `done`, with real time for the peer while a request is out.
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

  UIManager* manager = nullptr;
  std::vector<std::string> logs;
};

}  // namespace servertest
