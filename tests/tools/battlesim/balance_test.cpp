// The sample balance, played by the simulator on the build's tables and content: no towers
// loses every level; in chapter 1 a small layout wins without 3 stars and a good one with 3;
// later chapters are not won with 3 stars by level-1 towers but are won by upgraded ones; the
// local server's seeded layouts fall to a mid-game stock and not to an empty one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kLayouts = RAMPARTS_SOURCE_DIR "/content/balance/";

struct Result {
  int exit = -1;
  std::string result;
  int stars = -1, hpLeft = -1, hpFull = -1;
  std::string line;
};

Result Simulate(const std::string& args) {
  Result r;
  const std::string cmd = std::string(BATTLESIM_BIN) + " " + args + " --json 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.line += buf.data();
  const int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::smatch m;
  if (std::regex_search(r.line, m, std::regex("\"result\":\"(\\w+)\",\"stars\":(\\d+),\"hp_left\":(\\d+),\"hp_full\":(\\d+)"))) {
    r.result = m[1];
    r.stars = std::stoi(m[2]);
    r.hpLeft = std::stoi(m[3]);
    r.hpFull = std::stoi(m[4]);
  }
  return r;
}

// Every level of the sample wave table.
std::vector<int> Levels() {
  std::ifstream in(RAMPARTS_SOURCE_DIR "/content/tables/wave.xml");
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::set<int> levels;
  const std::regex custom("custom=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), custom); it != std::sregex_iterator(); ++it)
    levels.insert(std::stoi((*it)[1]));
  return {levels.begin(), levels.end()};
}

// Runs every command three at a time (the shared build machines' limit).
std::map<std::string, Result> RunAll(const std::vector<std::string>& commands) {
  std::map<std::string, Result> out;
  for (std::size_t i = 0; i < commands.size(); i += 3) {
    std::vector<std::pair<std::string, std::future<Result>>> batch;
    for (std::size_t k = i; k < std::min(commands.size(), i + 3); ++k)
      batch.emplace_back(commands[k], std::async(std::launch::async, Simulate, commands[k]));
    for (auto& [c, f] : batch) out[c] = f.get();
  }
  return out;
}

std::string Pve(int level, const char* layout) {
  return "pve " + std::to_string(level) + " " + kLayouts + layout + ".txt";
}

// Chapter 1 is played with the none, small and good layouts, later chapters with none, good
// and upgraded: what the pattern below looks at.
TEST(Balance, EveryLevelAgainstTheReferenceLayouts) {
  const std::vector<int> levels = Levels();
  ASSERT_GE(levels.size(), 10u);
  std::vector<std::string> commands;
  for (int lv : levels)
    for (const char* l : {"none", lv <= 10 ? "small" : "upgraded", "good"}) commands.push_back(Pve(lv, l));
  const auto res = RunAll(commands);
  for (int lv : levels) {
    SCOPED_TRACE("level " + std::to_string(lv));
    const Result& none = res.at(Pve(lv, "none"));
    const Result& good = res.at(Pve(lv, "good"));
    for (const Result* r : {&none, &good}) ASSERT_EQ(r->exit, 0) << r->line;
    EXPECT_EQ(none.result, "defeat") << none.line;
    EXPECT_EQ(none.hpLeft, 0) << none.line;
    if (lv <= 10) {
      const Result& small = res.at(Pve(lv, "small"));
      ASSERT_EQ(small.exit, 0) << small.line;
      EXPECT_EQ(small.result, "victory") << small.line;
      EXPECT_TRUE(small.stars == 1 || small.stars == 2) << small.line;
      EXPECT_EQ(good.result, "victory") << good.line;
      EXPECT_EQ(good.stars, 3) << good.line;
    } else {
      const Result& upgraded = res.at(Pve(lv, "upgraded"));
      ASSERT_EQ(upgraded.exit, 0) << upgraded.line;
      EXPECT_FALSE(good.result == "victory" && good.stars == 3) << "level-1 towers suffice: " << good.line;
      EXPECT_EQ(upgraded.result, "victory") << upgraded.line;
    }
  }
}

TEST(Balance, SeededLayoutsFallToAMidGameStockOnly) {
  std::vector<std::string> commands;
  for (const char* seed : {"seed-1", "seed-2", "seed-3"})
    for (const char* stock : {"stock-mid", "stock-empty"})
      commands.push_back("pvp " + kLayouts + seed + ".txt " + kLayouts + stock + ".txt");
  const auto res = RunAll(commands);
  for (const auto& [cmd, r] : res) {
    SCOPED_TRACE(cmd);
    ASSERT_EQ(r.exit, 0) << r.line;
    const bool mid = cmd.find("stock-mid") != std::string::npos;
    EXPECT_EQ(r.result, mid ? "victory" : "defeat") << r.line;
    if (mid) EXPECT_EQ(r.hpLeft, 0) << r.line;
    else EXPECT_EQ(r.hpLeft, r.hpFull) << r.line;
  }
}

// The seeded layouts the test plays are the server's own.
TEST(Balance, SeedFilesMatchTheServersSeeds) {
  std::ifstream in(RAMPARTS_SOURCE_DIR "/tools/devserver/game/seed.cpp");
  std::stringstream s;
  s << in.rdbuf();
  const std::string code = s.str();
  const std::regex row("\\{\\{(\\d+), (\\d+), (\\d+)\\}, \\{(\\d+), (\\d+), (\\d+)\\}, \\{(\\d+), (\\d+), (\\d+)\\}\\}");
  int n = 0;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), row); it != std::sregex_iterator(); ++it) {
    ++n;
    std::ifstream f(kLayouts + "seed-" + std::to_string(n) + ".txt");
    ASSERT_TRUE(f) << "seed-" << n;
    std::stringstream t;
    t << f.rdbuf();
    std::string expect;
    for (int k = 0; k < 3; ++k)
      expect += "tower " + (*it)[1 + 3 * k].str() + " 1 " + (*it)[2 + 3 * k].str() + " " + (*it)[3 + 3 * k].str() + "\n";
    EXPECT_NE(t.str().find(expect), std::string::npos) << "seed-" << n << " differs from the server's";
  }
  EXPECT_EQ(n, 3);
}

// A bad layout is an error, never a battle: a tower the board refuses, an unknown row, a level.
TEST(Balance, BadInputIsRefused) {
  const std::vector<std::string> bad = {"pve 99 " + kLayouts + "none.txt", "pve 1 /nonexistent.txt",
                                        "pve x " + kLayouts + "none.txt",
                                        "pvp " + kLayouts + "seed-1.txt " + kLayouts + "good.txt"};
  for (const std::string& args : bad) {
    const Result r = Simulate(args);
    EXPECT_EQ(r.exit, 1) << args << ": " << r.line;
    EXPECT_TRUE(r.result.empty()) << args;
  }
}

}  // namespace
