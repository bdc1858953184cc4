// Decoding the sample reference data into the table store, and the scan a screen pays per text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "data/tables/global_config.h"

namespace {

std::vector<std::uint8_t> SampleFile() {
  std::ifstream in(RAMPARTS_BINARY_DIR "/content/out/res/bins/reference.bytes", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t StoredRows() {
  return GlobalConfig::levelList.size() + GlobalConfig::languageList.size() + GlobalConfig::towerList.size() +
         GlobalConfig::pvpMonsterList.size() + GlobalConfig::pveMonsterList.size() + GlobalConfig::waveList.size() +
         GlobalConfig::dropList.size() + GlobalConfig::itemList.size() + GlobalConfig::vipList.size() +
         GlobalConfig::buildingLevelList.size() + GlobalConfig::conditionList.size() + GlobalConfig::shopList.size();
}

void BM_AnalyzeBin(benchmark::State& state) {
  const auto bytes = SampleFile();
  if (bytes.empty()) {
    state.SkipWithError("the sample reference data has not been built");
    return;
  }
  for (auto _ : state) {
    GlobalConfig::InitBin();
    benchmark::DoNotOptimize(GlobalConfig::AnalyzeBin(bytes));
  }
  const double rows = static_cast<double>(StoredRows());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["rows"] = rows;
  // Seconds per stored row (the settlement and chapter-reward rows are decoded too, not kept).
  state.counters["time_per_row"] =
      benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyzeBin);

// The last text of the table: the longest scan a screen's text costs.
void BM_GetLanguageReferenceLast(benchmark::State& state) {
  GlobalConfig::InitBin();
  if (!GlobalConfig::AnalyzeBin(SampleFile()) || GlobalConfig::languageList.empty()) {
    state.SkipWithError("the sample reference data has not been built");
    return;
  }
  const int id = GlobalConfig::languageList.back()->id();
  for (auto _ : state) benchmark::DoNotOptimize(GlobalConfig::GetLanguageReference(id));
}
BENCHMARK(BM_GetLanguageReferenceLast);

}  // namespace

BENCHMARK_MAIN();
