// What the player state spends on a login: the local game server's whole login reply (seven
// records) taken apart and applied by the game's own handlers to the records, against the
// build's reference data; and the level list built on wave tables of many levels, with a reply
// that names every level (the cost grows with levels times reply entries if each level scans
// the reply).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "account.pb.h"
#include "battle/hubs/monster_system.h"
#include "data/tables/global_config.h"
#include "engine/log/log.h"
#include "game/frames.h"
#include "game/game_server.h"
#include "player/player_system.h"
#include "protocol/http/http_game_network.h"
#include "protocol/messages.h"

namespace fs = std::filesystem;

namespace {

const fs::path kReference = fs::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::vector<uint8_t> out(fs::file_size(p));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f) {
    out.resize(std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
  }
  return out;
}

void LoadTables() {
  GlobalConfig::InitBin();
  GlobalConfig::AnalyzeBin(ReadFile(kReference));
}

// The server's reply body to a login of a new account.
std::vector<uint8_t> LoginReply() {
  const fs::path dir = fs::temp_directory_path() / ("ramparts-bench-replies-" + std::to_string(std::random_device{}()));
  devserver::GameOptions o;
  o.dataDir = dir;
  o.referenceFile = kReference;
  o.logTo = nullptr;
  std::vector<uint8_t> body;
  {
    devserver::GameServer game(o);
    wire::C2SRegister reg;
    reg.set_account("bench");
    reg.set_password("bench-pw");
    game.Handle(devserver::EncodeRequestFrame(3, "", "", reg.SerializeAsString()));
    wire::C2SLogin login;
    login.set_account("bench");
    login.set_password("bench-pw");
    const auto answer = game.Handle(devserver::EncodeRequestFrame(1, "", "", login.SerializeAsString()));
    body.assign(answer.body.begin(), answer.body.end());
    game.Stop();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return body;
}

void BM_ApplyLoginReply(benchmark::State& state) {
  engine::log::SetEnabled(false);
  LoadTables();
  const std::vector<uint8_t> reply = LoginReply();
  HttpGameNetwork::ResetForTests();
  PlayerSystem::Init();
  for (auto _ : state) {
    HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
    benchmark::DoNotOptimize(PlayerSystem::CustomDatas.data());
  }
  state.counters["bytes"] = static_cast<double>(reply.size());
  state.counters["towers"] = static_cast<double>(PlayerSystem::TowerDatas.size());
  state.counters["levels"] = static_cast<double>(PlayerSystem::CustomDatas.size());
}
BENCHMARK(BM_ApplyLoginReply);

// A level reply naming every level (stars 1..3) on a wave table of `levels` levels, 5 waves each.
void BM_LevelList(benchmark::State& state) {
  engine::log::SetEnabled(false);
  const int levels = static_cast<int>(state.range(0));
  GlobalConfig::InitBin();
  for (int level = 1; level <= levels; ++level)
    for (int wave = 1; wave <= 5; ++wave) {
      auto w = std::make_shared<proto::WaveReference>();
      w->set_custom(level);
      w->set_wave(wave);
      GlobalConfig::waveList.push_back(w);
    }
  proto::S2CCustomInfo info;
  info.set_success(true);
  for (int level = 1; level <= levels; ++level) {
    auto c = info.add_custom();
    c->set_custom(level);
    c->set_star(level % 3 + 1);
  }
  std::vector<uint8_t> body(static_cast<size_t>(info.ByteSize()));
  info.Serialize(body, 0);
  for (auto _ : state) {
    PlayerSystem::OnCustomInfo(16, "", body, static_cast<int32_t>(body.size()));
    benchmark::DoNotOptimize(PlayerSystem::CustomDatas.data());
  }
  state.counters["levels"] = static_cast<double>(PlayerSystem::CustomDatas.size());
  GlobalConfig::InitBin();
}
BENCHMARK(BM_LevelList)->Arg(30)->Arg(300)->Arg(3000);

}  // namespace

BENCHMARK_MAIN();
