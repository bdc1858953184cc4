// The client's share of a round trip: framing a request behind its envelope and taking the real
// login reply (seven records) apart through HttpGameNetwork::OnResponse. Then whole round trips
// from the engine's frame loop to the local game server on loopback: a simple logged-in request
// and a login up to its last push (the server's password hash dominates that one on purpose).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "account.pb.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "framework/core/runtime_setting.h"
#include "game/frames.h"
#include "game/game_server.h"
#include "protocol/http/http_game_network.h"
#include "protocol/http/request_frame.h"
#include "protocol/messages.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAccount = "bench";
constexpr const char* kPassword = "bench-pw";

struct Server {
  fs::path dir;
  std::unique_ptr<devserver::GameServer> game;
  httplib::Server http;
  std::thread thread;
  int port = 0;

  Server() {
    dir = fs::temp_directory_path() / ("ramparts-bench-transport-" + std::to_string(std::random_device{}()));
    devserver::GameOptions o;
    o.dataDir = dir;
    o.referenceFile = fs::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";
    o.logTo = nullptr;
    game = std::make_unique<devserver::GameServer>(o);
    game->Mount(http);
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    wire::C2SRegister reg;
    reg.set_account(kAccount);
    reg.set_password(kPassword);
    game->Handle(devserver::EncodeRequestFrame(3, "", "", reg.SerializeAsString()));
  }
  ~Server() {
    game->Stop();
    http.stop();
    thread.join();
    game.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The server's whole reply body to a login, as the client receives it.
  std::vector<uint8_t> LoginReply() {
    wire::C2SLogin login;
    login.set_account(kAccount);
    login.set_password(kPassword);
    const auto answer = game->Handle(devserver::EncodeRequestFrame(1, "", "", login.SerializeAsString()));
    return std::vector<uint8_t>(answer.body.begin(), answer.body.end());
  }
};

Server& TheServer() {
  static Server server;
  return server;
}

int g_handled = 0;
int32_t g_last = 0;

void RegisterCounters() {
  HttpGameNetwork::ResetForTests();
  for (int id = 2; id <= 64; id += 2) {
    HttpGameNetwork::Register(id, [](int32_t pid, const std::string&, const std::vector<uint8_t>&, int32_t) {
      ++g_handled;
      g_last = pid;
    });
  }
}

void BM_FrameRequest(benchmark::State& state) {
  proto::C2SLevelupTower up;
  up.set_tower_id(3);
  const std::optional<std::string> session(std::string(64, 'a')), user(std::string("12"));
  std::string why;
  for (auto _ : state) {
    auto frame = httpframe::BuildRequestFrame(ProtoID::C2SLevelupTower, up, session, user, why);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_FrameRequest);

void BM_TakeLoginReplyApart(benchmark::State& state) {
  engine::log::SetEnabled(false);
  const std::vector<uint8_t> reply = TheServer().LoginReply();
  RegisterCounters();
  g_handled = 0;
  for (auto _ : state) {
    HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
  }
  state.counters["records"] = static_cast<double>(g_handled) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_TakeLoginReplyApart);

// Both halves: what the client spends on one login round trip besides the network and the server.
void BM_FrameAndSplitLogin(benchmark::State& state) {
  engine::log::SetEnabled(false);
  const std::vector<uint8_t> reply = TheServer().LoginReply();
  RegisterCounters();
  proto::C2SLogin login;
  login.set_account(kAccount);
  login.set_password(kPassword);
  const std::optional<std::string> empty(std::string{});
  std::string why;
  for (auto _ : state) {
    auto frame = httpframe::BuildRequestFrame(ProtoID::C2SLogin, login, empty, empty, why);
    benchmark::DoNotOptimize(frame);
    HttpGameNetwork::OnResponse(reply, static_cast<int32_t>(reply.size()));
  }
}
BENCHMARK(BM_FrameAndSplitLogin);

// The engine's frame loop with the transport, against the server on loopback.
struct Client {
  engine::Engine engine;
  Client() {
    engine::log::SetEnabled(false);
    RuntimeSetting::HttpGameServer = "http://127.0.0.1:" + std::to_string(TheServer().port);
    RegisterCounters();
    engine.SetFixedStep(1.0 / 60.0);
    HttpGameNetwork::Create();
    engine.StepFrames(1);
  }
  // Frames until the reply of `last` was dispatched.
  void RoundTrip(int32_t id, const ProtoMessage& msg, int32_t last) {
    g_last = 0;
    HttpGameNetwork::SendMessage(id, msg);
    while (g_last != last || HttpGameNetwork::IsPosting()) {
      if (engine::net::ActiveRequests() > 0) engine::net::PumpWait(1);
      engine.StepFrames(1);
    }
  }
};

void BM_LoginRoundTrip(benchmark::State& state) {
  Client client;
  proto::C2SLogin login;
  login.set_account(kAccount);
  login.set_password(kPassword);
  for (auto _ : state) client.RoundTrip(ProtoID::C2SLogin, login, ProtoID::S2CPlayerInfo);
}
BENCHMARK(BM_LoginRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimpleRequestRoundTrip(benchmark::State& state) {
  Client client;
  proto::C2SLogin login;
  login.set_account(kAccount);
  login.set_password(kPassword);
  client.RoundTrip(ProtoID::C2SLogin, login, ProtoID::S2CPlayerInfo);
  const proto::C2SChallengedInfo ask;
  for (auto _ : state) client.RoundTrip(ProtoID::C2SChallengedInfo, ask, ProtoID::S2CChallengedInfo);
}
BENCHMARK(BM_SimpleRequestRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
