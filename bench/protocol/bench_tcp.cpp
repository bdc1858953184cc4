// The TCP transport's receive side: the stream cut into frames as 2048-byte reads bring it, and
// a thousand pushed frames from the local server's TCP listener on loopback through the receive
// thread, the locked list and the dispatch in the frame loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "envelope.pb.h"
#include "framework/core/runtime_setting.h"
#include "game/frames.h"
#include "game/tcp_listener.h"
#include "protocol/tcp/frame_stream.h"
#include "protocol/tcp/tcp_client.h"

namespace {

// A reply body of one record of id 60 with a body of `size` bytes.
std::string Frame(int i, size_t size) {
  wire::MessageHead head;
  head.set_proto_id(60);
  head.set_session_id("s-" + std::to_string(i));
  head.set_server_time(1'800'000'000'000);
  std::string out, error;
  devserver::EncodeReply({{head.SerializeAsString(), std::string(size, 'x')}}, 0, &out, &error);
  return out;
}

void BM_FrameStream(benchmark::State& state) {
  std::string stream;
  for (int i = 0; i < 1000; ++i) stream += Frame(i, static_cast<size_t>(state.range(0)));
  const std::vector<uint8_t> bytes(stream.begin(), stream.end());
  for (auto _ : state) {
    tcpframe::FrameStream s;
    std::vector<std::vector<uint8_t>> frames;
    std::string why;
    for (size_t at = 0; at < bytes.size(); at += 2048)
      s.Feed(std::span<const uint8_t>(bytes).subspan(at, std::min<size_t>(2048, bytes.size() - at)), frames, why);
    benchmark::DoNotOptimize(frames.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_FrameStream)->Arg(16)->Arg(400);

void BM_ThousandPushedFrames(benchmark::State& state) {
  engine::log::SetEnabled(false);
  engine::Engine e;
  e.SetFixedStep(1.0 / 60.0);
  devserver::TcpListener listener(0, {});
  RuntimeSetting::TcpGameServerIp = "127.0.0.1";
  RuntimeSetting::TcpGameServerPort = listener.Port();
  size_t handled = 0;
  TcpClient::Register(60, [&](int32_t, const std::string&, const std::vector<uint8_t>&, int32_t) { ++handled; });
  engine::Node* node = engine::Node::Create("TcpClient");
  TcpClient* client = node->AddComponent<TcpClient>();
  while (!client->IsConnected() || listener.OpenConnections() != 1) {
    e.StepFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<std::string> frames;
  for (int i = 0; i < 1000; ++i) frames.push_back(Frame(i, 16));
  for (auto _ : state) {
    handled = 0;
    listener.Push(frames);
    while (handled < 1000) e.StepFrames(1);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  engine::Destroy(node);
  e.StepFrames(1);
  listener.Stop();
  TcpClient::ResetForTests();
}
BENCHMARK(BM_ThousandPushedFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
