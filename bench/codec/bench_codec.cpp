// Decode and encode of reference-data files with our classes and with
// libprotobuf's (plain and with its arena), on the same bytes: a generated
// file shaped like the game's data, the sample file of this build, and a
// large one of long texts. Prints the peer/ours time ratios at the end.
// Every decode run also destroys what it made, on both sides: our root and
// its rows, the peer's message or its whole arena. The peer's arena (3.21)
// holds its string objects, but each text longer than the small-string
// buffer still has its bytes from malloc, as ours did before our texts went
// into an arena of their own.
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "proto/messages.h"
#include "reference_peer.pb.h"

namespace {

// Times decoding and encoding of reference tables by proto::ReferenceManager and by libprotobuf's
// peer::Tables on equal bytes. The three inputs are function-local statics, made on first use and
// then kept, so views into them stay valid. Benchmarks on the generated file are registered by
// macro, those on the sample and large files by main. RatioReporter stores CPU times under the
// benchmark names while they run, and PrintRatios looks up pairs by the same names, so a renamed
// benchmark must be renamed there too.
std::string Name(std::mt19937& rng, const char* stem) { return std::string(stem) + "_" + std::to_string(rng() % 1000); }

// Each text is made of three-byte UTF-8 characters only (6, 12 and 24 bytes). LongText relies on
// this when it takes a prefix of a multiple of 3 bytes.
const char* const kChinese[] = {"\xE7\xAE\xAD\xE5\xA1\x94", "\xE6\x80\xAA\xE7\x89\xA9\xE6\x94\xBB\xE5\x9F\x8E",
                                "\xE9\x87\x91\xE5\xB8\x81\xE4\xB8\x8D\xE8\xB6\xB3\xEF\xBC\x8C\xE8\xAF\xB7\xE5\x85\x85\xE5\x80\xBC"};

// About 4,700 rows, shaped like the game's data.
const std::string& FileBytes() {
  // The lambda runs on the first call only; callers fetch the reference before their timed loop,
  // so building the file is not measured.
  static const std::string bytes = [] {
    // The seed is fixed and the standard defines the output of mt19937, so the rows are the same
    // in every run and results can be compared.
    std::mt19937 rng(42);
    peer::Tables t;
    for (int i = 1; i <= 100; ++i) {
      auto* r = t.add_level_res();
      r->set_id(i); r->set_level(i); r->set_exp(i * 1000);
    }
    for (int i = 1; i <= 2000; ++i) {
      auto* r = t.add_language_res();
      r->set_id(i);
      r->set_chinese_name(kChinese[rng() % 3]);
      // At least 29 bytes, more than the small-string buffer of the common standard libraries, so
      // these rows make the peer allocate for their text.
      r->set_english_name("Text number " + std::to_string(i) + ", with {0} in it");
    }
    for (int type = 1; type <= 21; ++type) {
      for (int level = 1; level <= 10; ++level) {
        auto* r = t.add_tower_res();
        // Levels stay below 100, so the ids do not collide: type 1 has 101 to 110 and type 21 has
        // 2101 to 2110.
        r->set_id(type * 100 + level); r->set_chinese_name(kChinese[0]); r->set_english_name("Arrow tower");
        r->set_tower_id(100 + type); r->set_tower_type(type); r->set_tower_level(level);
        r->set_main_base_level(level); r->set_gold_base_level(level); r->set_food_base_level(level);
        r->set_wood_base_level(level); r->set_monster_tower_level(level);
        r->set_tower_icon(Name(rng, "tower_icon")); r->set_bullet_icon(Name(rng, "bullet"));
        r->set_scene_icon(Name(rng, "scene")); r->set_radius(1.5f * level);
        r->set_frozen_time(1500); r->set_slowdown_permill(600); r->set_bullet_range(3);
        // Integer division makes steps: levels 1 to 3 have one bullet, 4 to 7 two, 8 to 10 three.
        r->set_bullet_through(type % 2); r->set_bullet_count(1 + level / 4); r->set_bullet_speed(400);
        r->set_bullet_type(1 + type % 2); r->set_atk(10 * level); r->set_atk_interval(800);
        r->set_time(60 * level * level); r->set_diamond(level); r->set_gold(500 * level);
        r->set_food(200 * level); r->set_wood(300 * level); r->set_building_count(1);
        r->set_box_type(1 + type % 6); r->set_box_through(type == 19 ? "c1,c2|c3" : "");
        r->set_direction_type(type % 5); r->set_weight(level * 2);
        r->set_center_position_x("0,40,0,-40"); r->set_center_position_y("40,0,-40,0");
        r->set_atk_range_width(120); r->set_atk_range_height(80); r->set_slowdown_time(2000);
        r->set_atk_tower(type % 3 == 0 ? 1 : 0);
      }
    }
    for (int i = 1; i <= 20; ++i) {
      auto* r = t.add_pvp_monster_res();
      r->set_id(i); r->set_chinese_name(kChinese[1]); r->set_english_name("Monster");
      r->set_icon(Name(rng, "monster")); r->set_model(Name(rng, "model")); r->set_etype(1 + i % 6);
      r->set_weight(i); r->set_atk(5 * i); r->set_hp(100 * i); r->set_def(i); r->set_spd(60);
      r->set_fly_height(i % 4); r->set_anti_trap(i % 2); r->set_through_time(3000);
      r->set_chinese_description(kChinese[2]); r->set_english_description("Climbs ladders and walls.");
    }
    for (int i = 1; i <= 100; ++i) {
      auto* r = t.add_pve_monster_res();
      // Ids 1001 to 1100, the range from which the wave rows below draw their monster_id. Change
      // both together to keep those references valid.
      r->set_id(1000 + i); r->set_chinese_name(kChinese[1]); r->set_english_name("Enemy");
      r->set_icon(Name(rng, "enemy")); r->set_etype(1 + i % 6); r->set_atk(3 * i); r->set_hp(80 * i);
      r->set_fly_height(i % 4); r->set_drop_item_id(i % 7); r->set_drop_item_count(1); r->set_through_time(2500);
    }
    for (int level = 1; level <= 100; ++level) {
      for (int wave = 1; wave <= 10; ++wave) {
        auto* r = t.add_wave_res();
        // Unique because a level has only 10 waves: level 1 ends at 110 and level 2 starts at 201.
        r->set_id(level * 100 + wave); r->set_custom(level); r->set_wave(wave);
        r->set_monster_id(1001 + static_cast<int>(rng() % 100)); r->set_monster_count(5 + wave);
        r->set_interval_time(1200); r->set_next_wave_interval_time(8000);
      }
    }
    for (int i = 1; i <= 100; ++i) {
      // One loop fills three tables, but the file does not mix them: libprotobuf writes fields in
      // number order, with the rows of a repeated field together.
      auto* s = t.add_settlement_res(); s->set_id(i); s->set_custom(i); s->set_drop_id(i);
      auto* d = t.add_drop_res();
      d->set_id(i); d->set_item_1_id(1); d->set_item_1_count(10); d->set_item_1_percent(100);
      d->set_item_2_id(2); d->set_item_2_count(5); d->set_item_2_percent(50);
      d->set_item_6_id(6); d->set_item_6_count(1); d->set_item_6_percent(1);
      auto* it = t.add_item_res();
      it->set_id(i); it->set_chinese_name(kChinese[i % 3]); it->set_english_name("Item");
      it->set_item_type(1 + i % 6); it->set_item_icon(Name(rng, "item")); it->set_item_model(Name(rng, "im"));
    }
    for (int i = 1; i <= 15; ++i) {
      auto* r = t.add_vip_res(); r->set_id(i); r->set_level(i); r->set_exp(i * 5000);
    }
    for (int type = 1; type <= 5; ++type) {
      for (int level = 1; level <= 30; ++level) {
        auto* b = t.add_building_level_res();
        b->set_id(type * 100 + level); b->set_chinese_name(kChinese[0]); b->set_english_name("Building");
        b->set_building_type(type); b->set_level(level); b->set_icon(Name(rng, "building"));
        b->set_condition(level); b->set_gold_yield(10 * level); b->set_food_yield(8 * level);
        b->set_wood_yield(6 * level); b->set_gold_max(1000 * level); b->set_food_max(900 * level);
        b->set_wood_max(800 * level); b->set_gold_protect_rate(12.5f); b->set_food_protect_rate(10.0f);
        b->set_wood_protect_rate(7.5f); b->set_tower_weight(5 * level); b->set_monster_weight(4 * level);
        b->set_hp(1000 * level);
        auto* c = t.add_condition_res();
        // These ids run from 601 to 1030 and so stay clear of the second batch of condition rows
        // below, which uses 1 to 20.
        c->set_id(500 + type * 100 + level); c->set_chinese_name(kChinese[0]); c->set_english_name("Main base");
        c->set_condition_type(type); c->set_level(level); c->set_time(120 * level); c->set_gold(700 * level);
        c->set_wood(400 * level); c->set_unlock_tower(type == 1 ? "101,102,103" : "");
      }
    }
    for (int i = 1; i <= 20; ++i) {
      auto* c = t.add_condition_res();
      // Integer division leaves some levels at 0: the first for i = 1, the second for i = 1 and 2.
      c->set_id(i); c->set_time(30 * i); c->set_main_base_level(i / 2); c->set_monster_tower_level(i / 3);
      c->set_food(50 * i); c->set_train_monster_max_count(10);
      auto* ch = t.add_chapter_reward_res();
      // The highest drop id is 22, within the 1 to 100 that the drop table has.
      ch->set_id(i); ch->set_drop_1_id(i); ch->set_drop_2_id(i + 1); ch->set_drop_3_id(i + 2);
    }
    for (int i = 1; i <= 30; ++i) {
      auto* s = t.add_shop_res();
      s->set_id(i); s->set_buy_item_type(1); s->set_buy_item_count(10 * i); s->set_item_type(2 + i % 3);
      s->set_item_count(1000 * i);
    }
    // The peer writes the file, which makes it the reference that BM_EncodeOurs compares its own
    // output with.
    return t.SerializeAsString();
  }();
  return bytes;
}

// A view without a copy; it may be kept because the string behind it is static.
std::span<const uint8_t> Span() {
  const std::string& b = FileBytes();
  return {reinterpret_cast<const uint8_t*>(b.data()), b.size()};
}

void BM_DecodeOurs(benchmark::State& state) {
  const auto bytes = Span();
  for (auto _ : state) {
    proto::ReferenceManager root;
    // Parse takes an offset and an end or length as int32_t, so an input has to stay below 2 GiB.
    if (!root.Parse(bytes, 0, static_cast<int32_t>(bytes.size()))) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root.tower_res_size());
  }
  // Gives the throughput in bytes per second. The factors are widened first so that the product is
  // computed in 64 bits.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeOurs);

void BM_DecodePeer(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  for (auto _ : state) {
    peer::Tables t;
    if (!t.ParseFromString(bytes)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(t.tower_res_size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodePeer);

void BM_DecodePeerArena(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  for (auto _ : state) {
    google::protobuf::Arena arena;
    // The arena owns the message, so t must not be deleted; it goes with the arena at the end of
    // the iteration.
    auto* t = google::protobuf::Arena::CreateMessage<peer::Tables>(&arena);
    if (!t->ParseFromString(bytes)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(t->tower_res_size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodePeerArena);

void BM_EncodeOurs(benchmark::State& state) {
  const auto bytes = Span();
  proto::ReferenceManager root;
  // Parsed once outside the loop, so that only sizing and writing are timed.
  root.Parse(bytes, 0, static_cast<int32_t>(bytes.size()));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // Sizing is part of the timed work, as it is for the peer. From the second iteration on the
    // size is unchanged and resize allocates nothing.
    out.resize(static_cast<size_t>(root.ByteSize()));
    root.Serialize(out, 0);
    benchmark::DoNotOptimize(out.data());
  }
  // Checked once after the loop, so it costs no measured time. A single differing byte marks the
  // benchmark as failed, so a speed gained by writing something else does not count.
  if (std::string(out.begin(), out.end()) != FileBytes()) state.SkipWithError("bytes differ from the peer's");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_EncodeOurs);

void BM_EncodePeer(benchmark::State& state) {
  peer::Tables t;
  t.ParseFromString(FileBytes());
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // ByteSizeLong also stores the sizes of the nested rows, and the call below writes those
    // stored sizes as length prefixes. It must therefore come first, after any change to the
    // message.
    out.resize(t.ByteSizeLong());
    t.SerializeWithCachedSizesToArray(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FileBytes().size()));
}
BENCHMARK(BM_EncodePeer);

// The sample reference data of this build, when the content was compiled.
const std::string& SampleBytes() {
  static const std::string bytes = [] {
    // When the file is missing the stream yields nothing and the string is empty, which main takes
    // as the sign to leave the sample benchmarks out. Binary mode keeps the bytes unchanged on
    // Windows.
    std::ifstream in(std::string(RAMPARTS_BINARY_DIR) + "/content/out/res/bins/reference.bytes", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// A text of 20 to 200 bytes, ASCII words and Chinese characters mixed.
std::string LongText(std::mt19937& rng) {
  static const char* const kWords[] = {"tower", "arrow", "{0}", "gold", "wave", ", ", "level", "wall"};
  // The remainder is 0 to 180, so the wanted length is 20 to 200.
  const size_t want = 20 + rng() % 181;
  std::string s;
  while (s.size() < want) {
    if (rng() % 3 == 0) {
      const char* c = kChinese[rng() % 3];
      // Takes one or more whole characters from the start: a 12-byte text has 4, so the length is
      // 3, 6, 9 or 12 bytes and no character is split.
      s.append(c, 3 * (1 + rng() % (std::char_traits<char>::length(c) / 3)));
    } else {
      s += kWords[rng() % 8];
    }
    s += ' ';
  }
  // Cut on a character boundary at or below 200 bytes.
  size_t n = s.size() < 200 ? s.size() : 200;
  while (n > 20 && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// Several thousand rows in every table, every field present, every text
// long: the worst case for per-field allocation.
const std::string& LargeBytes() {
  static const std::string bytes = [] {
    std::mt19937 rng(7);
    peer::Tables t;
    // Tables and fields are walked by reflection, so one added to the schema is filled without a
    // change here.
    const auto* d = t.GetDescriptor();
    const google::protobuf::Reflection* r = t.GetReflection();
    for (int table = 0; table < d->field_count(); ++table) {
      // Between 2000 and 3999 rows, drawn anew for each table.
      const int rows = 2000 + static_cast<int>(rng() % 2000);
      for (int k = 0; k < rows; ++k) {
        // AddMessage works on repeated message fields only, so every top-level field of Tables has
        // to be one. The new row belongs to t.
        google::protobuf::Message* row = r->AddMessage(&t, d->field(table));
        const auto* rd = row->GetDescriptor();
        const google::protobuf::Reflection* rr = row->GetReflection();
        for (int f = 0; f < rd->field_count(); ++f) {
          const google::protobuf::FieldDescriptor* fd = rd->field(f);
          switch (fd->cpp_type()) {
            case google::protobuf::FieldDescriptor::CPPTYPE_INT32:
              // The first field counts from 1, like an id. The others are small (below 100) or
              // large (below 1000000) with about equal chance, so the varints take one to three
              // bytes.
              rr->SetInt32(row, fd, f == 0 ? k + 1 : static_cast<int32_t>(rng() % (rng() % 2 ? 100 : 1000000)));
              break;
            case google::protobuf::FieldDescriptor::CPPTYPE_FLOAT:
              // Eighths are exact in binary, so values such as 1249.875, the largest, are stored
              // without rounding.
              rr->SetFloat(row, fd, static_cast<float>(rng() % 10000) / 8.0f);
              break;
            case google::protobuf::FieldDescriptor::CPPTYPE_STRING: rr->SetString(row, fd, LongText(rng)); break;
            // Other field types are passed over and stay unset; a schema that gains one needs its
            // own case here.
            default: break;
          }
        }
      }
    }
    return t.SerializeAsString();
  }();
  return bytes;
}

std::span<const uint8_t> AsSpan(const std::string& b) { return {reinterpret_cast<const uint8_t*>(b.data()), b.size()}; }

// The body shared by the sample and large benchmarks. The caller passes the finished string, so
// loading or building it happens before the loop.
void DecodeOursOn(benchmark::State& state, const std::string& file) {
  const std::span<const uint8_t> bytes = AsSpan(file);
  for (auto _ : state) {
    proto::ReferenceManager root;
    if (!root.Parse(bytes, 0, static_cast<int32_t>(bytes.size()))) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root.tower_res_size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void DecodePeerOn(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    peer::Tables t;
    if (!t.ParseFromString(file)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(t.tower_res_size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void DecodePeerArenaOn(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    google::protobuf::Arena arena;
    auto* t = google::protobuf::Arena::CreateMessage<peer::Tables>(&arena);
    if (!t->ParseFromString(file)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(t->tower_res_size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

// Console output as usual, plus the CPU time per run of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Called by the library as results come in, possibly many times in one program run, so the times
  // are gathered in members. The base call keeps the usual table on the console.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Medians when the run is repeated (--benchmark_repetitions), else the one run.
    for (const auto& r : runs) {
      // The name without suffixes, so that repetitions and their aggregates fall under one key.
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ns_[name] = r.GetAdjustedCPUTime();
        // Remembered so that a single run reported later under this name cannot replace the
        // median.
        median_.insert(name);
      } else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !median_.count(name)) {
        // Without a median, the last run that did any iterations stays.
        ns_[name] = r.GetAdjustedCPUTime();
      }
    }
  }
  void PrintRatios() const {
    const auto ratio = [&](const char* peer, const char* ours) {
      // Prints nothing if either side has no time, as when a filter or the missing sample file
      // left it out. The last test keeps the division from a zero time.
      const auto p = ns_.find(peer), o = ns_.find(ours);
      if (p == ns_.end() || o == ns_.end() || o->second <= 0) return;
      // Peer time over ours: 300 against 200 prints 1.50. The times are in each benchmark's own
      // unit, so both of a pair must use the same one.
      std::printf("%s / %s = %.2f (above 1: ours is faster)\n", peer, ours, p->second / o->second);
    };
    // Asking for the sizes builds any file that no benchmark has used yet, so a filtered run may
    // pause here.
    std::printf("files: generated %zu bytes, sample %zu bytes, large %zu bytes\n", FileBytes().size(),
                SampleBytes().size(), LargeBytes().size());
    ratio("BM_DecodePeer", "BM_DecodeOurs");
    ratio("BM_DecodePeerArena", "BM_DecodeOurs");
    ratio("BM_EncodePeer", "BM_EncodeOurs");
    ratio("BM_DecodePeerSample", "BM_DecodeOursSample");
    ratio("BM_DecodePeerArenaSample", "BM_DecodeOursSample");
    ratio("BM_DecodePeerLarge", "BM_DecodeOursLarge");
    ratio("BM_DecodePeerArenaLarge", "BM_DecodeOursLarge");
  }

 private:
  // Adjusted CPU time per iteration by benchmark name; in nanoseconds, as no benchmark here sets a
  // unit.
  std::map<std::string, double> ns_;
  // Names whose entry in ns_ is a median.
  std::set<std::string> median_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv; whatever is left counts as unrecognized and ends
  // the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Registered at run time because a macro could not depend on whether the file exists.
  if (!SampleBytes().empty()) {
    benchmark::RegisterBenchmark("BM_DecodeOursSample", [](benchmark::State& st) { DecodeOursOn(st, SampleBytes()); });
    benchmark::RegisterBenchmark("BM_DecodePeerSample", [](benchmark::State& st) { DecodePeerOn(st, SampleBytes()); });
    benchmark::RegisterBenchmark("BM_DecodePeerArenaSample",
                                 [](benchmark::State& st) { DecodePeerArenaOn(st, SampleBytes()); });
  }
  // The lambda calls LargeBytes only when the benchmark runs, so filtering out the large ones
  // saves building the file before the runs.
  benchmark::RegisterBenchmark("BM_DecodeOursLarge", [](benchmark::State& st) { DecodeOursOn(st, LargeBytes()); });
  benchmark::RegisterBenchmark("BM_DecodePeerLarge", [](benchmark::State& st) { DecodePeerOn(st, LargeBytes()); });
  benchmark::RegisterBenchmark("BM_DecodePeerArenaLarge",
                               [](benchmark::State& st) { DecodePeerArenaOn(st, LargeBytes()); });
  // A reporter passed in replaces the one that --benchmark_format would choose. It lives on past
  // the run, since PrintRatios reads what it gathered.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
