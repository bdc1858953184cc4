// The version file and the version comparison of the first start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/startup/detection_version.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(VersionCompare, PartByPartFirstDifferenceDecides) {
  struct Case {
    const char* remote;
    const char* local;
    bool newer;
  } cases[] = {
      {"1.0.3", "1.0.3", false}, {"1.0.4", "1.0.3", true},   {"1.1.0", "1.0.3", true},
      {"2.0.0", "1.0.3", true},  {"1.0.2", "1.0.3", false},  {"0.9.9", "1.0.3", false},
      {"1.0", "1.0.3", false},   {"1.0.3.1", "1.0.3", true}, {"1.0.3.0", "1.0.3", false},
      {"1.0.10", "1.0.9", true}, {"01.0.3", "1.0.3", false}, {"1", "1.0.3", false},
  };
  for (const auto& c : cases) {
    const auto r = DetectionVersion::SplitVersion(c.remote);
    const auto l = DetectionVersion::SplitVersion(c.local);
    // Both optionals must hold a value before they are dereferenced below.
    ASSERT_TRUE(r && l) << c.remote;
    EXPECT_EQ(DetectionVersion::IsNewer(*r, *l), c.newer) << c.remote << " vs " << c.local;
  }
}

TEST(VersionCompare, OnlyDottedDecimalIntegersAreVersions) {
  // The last text has valid digits but exceeds 64 bits, and must be refused rather than wrapped.
  for (const char* bad : {"", ".", "1.", ".1", "1..3", "1.0.x", "1.0.-3", "v1.0.3", "1.0.3 ", "1,0,3",
                          "99999999999999999999999.0"}) {
    EXPECT_FALSE(DetectionVersion::SplitVersion(bad).has_value()) << bad;
  }
  EXPECT_EQ(*DetectionVersion::SplitVersion("10.20.30"), (std::vector<std::uint64_t>{10, 20, 30}));
}

TEST(VersionFile, ParseCases) {
  struct Case {
    const char* name;
    std::string body;
    bool parsed;
    bool download;
    const char* url;
  } cases[] = {
      {"equal", R"(<VersionInfo><Item version="1.0.3" url="http://a/dl" iosurl="http://a/ios"/></VersionInfo>)", true,
       false, "http://a/dl"},
      {"newer", R"(<VersionInfo><Item version="1.1.0" url="http://a/dl" iosurl=""/></VersionInfo>)", true, true,
       "http://a/dl"},
      {"older", R"(<VersionInfo><Item version="0.9.9" url="u" iosurl=""/></VersionInfo>)", true, false, "u"},
      {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><V><Item version=\"1.0.4\" url=\"b\"/></V>",
       true, true, "b"},
      {"first item only", R"(<V><Item version="1.0.3" url="first"/><Item version="9.0.0" url="second"/></V>)", true,
       false, "first"},
      {"item at any depth", R"(<V><Group><Item version="1.2.0" url="deep"/></Group></V>)", true, true, "deep"},
      {"no XML", "<html>404", false, false, ""},
      {"empty", "", false, false, ""},
      {"no item", "<V><Other/></V>", false, false, ""},
      {"no version", R"(<V><Item url="x"/></V>)", false, false, "x"},
      {"bad version", R"(<V><Item version="1.0.beta" url="x"/></V>)", false, false, "x"},
  };
  for (const auto& c : cases) {
    // A fresh object per row keeps one row's download flag from leaking into the next.
    DetectionVersion check;
    EXPECT_EQ(check.Parse(Bytes(c.body)), c.parsed) << c.name;
    EXPECT_EQ(check.isDownload, c.download) << c.name;
    // After a failed parse the flag must still be false, but the URL is left unchecked.
    if (c.parsed) {
      EXPECT_EQ(check.downloadURL, c.url) << c.name;
    }
  }
}

}  // namespace
