// The per-frame take-back of a pool with thousands of objects out, as a battle's bullet pools
// have: half of them ask to go back in the same frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/content/pool/object_pool.h"

namespace {

using namespace Com::ObjectPool::Pool;

class IntFactory : public IObjectFactory<int> {
 public:
  int CreateObject(bool) override { return next++; }
  void DestroyObject(int) override {}
  void ActivateObject(int) override {}
  void UnActivateObject(int) override {}
  int next = 0;
};

class Flag : public IAutoRestoreChecker {
 public:
  explicit Flag(bool due) : due(due) {}
  bool Restore() const override { return due; }
  bool due;
};

void BM_CheckRestoreHalfDue(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ActiveRestoreObjectPool<int> pool(std::make_shared<IntFactory>(), count);
  const auto due = std::make_shared<Flag>(true);
  const auto staying = std::make_shared<Flag>(false);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count; ++i) pool.Take()->SetRestore(i % 2 ? due : staying);
    state.ResumeTiming();
    pool.CheckRestore();
    state.PauseTiming();
    benchmark::DoNotOptimize(pool.IdleCount());
    pool.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CheckRestoreHalfDue)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
