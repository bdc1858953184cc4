// The local game server answering a simple logged-in request (the attack log, id 43 -> 44): the
// server's own share without HTTP, then over loopback HTTP from one and from several clients; and
// a whole login, which the password hash dominates on purpose; and the game rules' share: a
// purchase (a paying request with its repeat guard), its repeat, and an upgrade refresh.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "account.pb.h"
#include "envelope.pb.h"
#include "game/frames.h"
#include "game/game_server.h"
#include "player.pb.h"
#include "resource.pb.h"
#include "upgrade.pb.h"

namespace fs = std::filesystem;

namespace {

// Measures how fast the game server answers single requests, both by calling Handle directly and
// over loopback HTTP. One World, built on first use, is shared by the benchmarks: it starts a
// server on a fresh directory, registers an account, logs in and keeps the session and user ids
// that later frames carry. State such as the balance and kept replies carries over from one
// benchmark to the next, so their order counts and the login benchmark has to stay last. The
// destructor stops serving before it frees the game and deletes the directory.
struct World {
  fs::path dir;
  std::unique_ptr<devserver::GameServer> game;
  httplib::Server http;
  std::thread thread;
  int port = 0;
  std::string sessionId, userId;

  World() {
    // The random suffix keeps runs at the same time out of each other's data.
    dir = fs::temp_directory_path() / ("ramparts-bench-game-" + std::to_string(std::random_device{}()));
    devserver::GameOptions o;
    o.dataDir = dir;
    o.referenceFile = fs::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";
    o.logTo = nullptr;
    game = std::make_unique<devserver::GameServer>(o);
    game->Mount(http);
    // The system picks a free port. Binding here and not in the thread means the port is known
    // before any client needs it.
    port = http.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop, so it needs its own thread. The loop below waits until
    // the server is running, so no client comes too early.
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    wire::C2SRegister reg;
    reg.set_account("bench");
    reg.set_password("bench-pw");
    // The directory is new and has no accounts, so registration has to come before the login.
    game->Handle(devserver::EncodeRequestFrame(3, "", "", reg.SerializeAsString()));
    const auto answer = game->Handle(devserver::EncodeRequestFrame(1, "", "", LoginBody()));
    std::vector<devserver::InRecord> records;
    std::string error;
    devserver::SplitReply(answer.body, &records, &error);
    wire::MessageHead head;
    // at(0) throws if the login brought no record, which ends the setup here and not later with
    // empty ids.
    head.ParseFromString(records.at(0).envelope);
    sessionId = head.session_id();
    userId = head.user_id();
  }
  ~World() {
    game->Stop();
    // Makes listen_after_bind return, so the join can finish. Only then is the game freed, as the
    // HTTP thread may use it until its end.
    http.stop();
    thread.join();
    game.reset();
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    fs::remove_all(dir, ec);
  }
  static std::string LoginBody() {
    wire::C2SLogin login;
    login.set_account("bench");
    login.set_password("bench-pw");
    return login.SerializeAsString();
  }
  std::string AskFrame() const { return devserver::EncodeRequestFrame(43, sessionId, userId, ""); }
};

World& TheWorld() {
  // Initialization of a local static is thread-safe, so the four-thread benchmark may be the first
  // to get here.
  static World world;
  return world;
}

void BM_HandleSimpleRequest(benchmark::State& state) {
  World& w = TheWorld();
  // Encoded once before the loop, so only the server's work is timed.
  const std::string frame = w.AskFrame();
  for (auto _ : state) {
    auto answer = w.game->Handle(frame);
    if (answer.status != 200) state.SkipWithError("not answered");
    benchmark::DoNotOptimize(answer.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleSimpleRequest);

void BM_PostSimpleRequest(benchmark::State& state) {
  World& w = TheWorld();
  const std::string frame = w.AskFrame();
  // Each benchmark thread has its own client and thus its own connection.
  httplib::Client c("127.0.0.1", w.port);
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);  // as the game client's HTTP library does
  for (auto _ : state) {
    auto res = c.Post("/client", frame, "application/octet-stream");
    if (!res || res->status != 200) {
      state.SkipWithError("not answered");
      // SkipWithError does not leave a range-based loop by itself.
      break;
    }
    benchmark::DoNotOptimize(res->body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
// Wall time, because the benchmark's thread mostly waits while the server's threads work, and its
// own CPU time would miss that.
BENCHMARK(BM_PostSimpleRequest)->UseRealTime();
BENCHMARK(BM_PostSimpleRequest)->Threads(4)->UseRealTime();

std::string BuyFrame(const World& w, int shopId) {
  wire::C2SBuyItem buy;
  buy.set_shop_id(shopId);
  return devserver::EncodeRequestFrame(57, w.sessionId, w.userId, buy.SerializeAsString());
}

void Rich(World& w) {
  // Near the int32_t limit of 2147483647, so that many purchases can be paid; set in the store
  // directly, before timing.
  w.game->GetStore().Write([](sqlite3* db) { devserver::ExecScript(db, "UPDATE accounts SET diamond = 2000000000"); });
}

// Two offers in turn: every request pays, keeps its reply and the account's state for a repeat.
void BM_HandlePurchase(benchmark::State& state) {
  World& w = TheWorld();
  Rich(w);
  const std::string frames[2] = {BuyFrame(w, 1), BuyFrame(w, 3)};
  int i = 0;
  for (auto _ : state) {
    // i goes 1, 0, 1, 0, so the same frame is never sent twice in a row, which would measure the
    // repeat instead.
    auto answer = w.game->Handle(frames[i ^= 1]);
    if (answer.status != 200) state.SkipWithError("not answered");
    benchmark::DoNotOptimize(answer.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlePurchase);

// The same purchase again: answered from the kept reply.
void BM_HandleRepeatedPurchase(benchmark::State& state) {
  World& w = TheWorld();
  Rich(w);
  const std::string frame = BuyFrame(w, 5);
  // The purchase itself happens here, outside the loop. Offer 5 is not used by BM_HandlePurchase.
  w.game->Handle(frame);
  for (auto _ : state) {
    auto answer = w.game->Handle(frame);
    if (answer.status != 200) state.SkipWithError("not answered");
    benchmark::DoNotOptimize(answer.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleRepeatedPurchase);

void BM_HandleTowerRefresh(benchmark::State& state) {
  World& w = TheWorld();
  wire::C2SRefreshTower refresh;
  refresh.set_tower_id(101);
  const std::string frame = devserver::EncodeRequestFrame(17, w.sessionId, w.userId, refresh.SerializeAsString());
  for (auto _ : state) {
    auto answer = w.game->Handle(frame);
    if (answer.status != 200) state.SkipWithError("not answered");
    benchmark::DoNotOptimize(answer.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleTowerRefresh);

// Last: a login replaces the session the other benchmarks use.
void BM_Login(benchmark::State& state) {
  World& w = TheWorld();
  const std::string frame = devserver::EncodeRequestFrame(1, "", "", World::LoginBody());
  for (auto _ : state) {
    auto answer = w.game->Handle(frame);
    if (answer.status != 200) state.SkipWithError("not answered");
    benchmark::DoNotOptimize(answer.body.data());
  }
}
// A fixed count keeps the slow logins from being repeated until a minimum time is reached.
BENCHMARK(BM_Login)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
