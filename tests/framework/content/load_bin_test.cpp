// Reading the reference data through the content loader into the table store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "data/tables/global_config.h"
#include "support/loading_fixture.h"

namespace {

const fs::path kReference = fs::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";

// Binary mode and stream buffer iterators keep every byte as it is, with no newline translation or
// skipped whitespace. A file that cannot be opened gives an empty vector.
std::vector<char> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BinCase {
  const char* name;
  int keepBytes;  // -1: the whole file; -2: no file at all
  bool ok;
};

// LoadingTest is already the fixture, so only the parameter interface is added; TestWithParam
// would bring in a second test base class.
class LoadBin : public LoadingTest, public ::testing::WithParamInterface<BinCase> {};

TEST_P(LoadBin, ReportsWhetherTheTablesDecoded) {
  const BinCase& c = GetParam();
  ASSERT_TRUE(fs::exists(kReference)) << "the build writes " << kReference;
  std::vector<char> bytes = ReadAll(kReference);
  const fs::path target = packaged / "res/bins/reference.bytes";
  fs::create_directories(target.parent_path());
  // For -2 nothing is written, yet both lists below still name the file, so the load meets an
  // entry with no file behind it.
  if (c.keepBytes != -2) {
    if (c.keepBytes >= 0) bytes.resize(static_cast<std::size_t>(c.keepBytes));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the load starts.
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  WriteList(packaged / "res/fileinfo.xml", {Item("res/bins/reference.bytes", 1)});
  AssetLoader::Init();
  SetRemote({Item("res/bins/reference.bytes", 1)});
  // Something from an earlier load must not survive a failed one.
  GlobalConfig::languageList.push_back(std::make_shared<proto::LanguageReference>());

  // Stays empty until the callback runs, which tells a callback that never came from one that
  // reported false.
  std::optional<bool> reported;
  Run(Global::LoadBin([&](bool ok) { reported = ok; }));
  ASSERT_TRUE(reported.has_value()) << "the callback always hears the outcome";
  EXPECT_EQ(*reported, c.ok);
  if (c.ok) {
    EXPECT_FALSE(GlobalConfig::towerList.empty());
    EXPECT_FALSE(GlobalConfig::languageList.empty());
  } else {
    // Both lists must be empty, so neither the entry pushed above nor anything decoded before the
    // failure may remain.
    EXPECT_TRUE(GlobalConfig::towerList.empty());
    EXPECT_TRUE(GlobalConfig::languageList.empty());
  }
  GlobalConfig::InitBin();
}

const BinCase kBinCases[] = {
    {"WholeFileDecodes", -1, true},
    {"CutShortFails", 1000, false},
    {"MissingFileFails", -2, false},
};
INSTANTIATE_TEST_SUITE_P(Loading, LoadBin, ::testing::ValuesIn(kBinCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
