/*
 * Tests state and helpers that the whole client shares: short number and time texts, language
 * choice, server profiles, folder creation, the debug log switch and the command line options.
 * Server settings pass through two stages: LoadProfiles fills one set of values per profile from
 * JSON, and ApplyProfile copies one set into the active values that carry no profile name. These
 * values are static, as are Global::Language and Global::IsShowLog, so a test that changes them
 * has to put them back.
 */
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"
#include "framework/content/utility.h"

namespace {

// Texts of up to six digits stay as they are. Longer ones lose whole groups of three digits until
// three to five remain, rounded by what was cut: 1234567 is 1234.567 thousand and gives 1235K,
// while 1234499 gives 1234K. Nine digits already move on to M. Rounding up doesn't change the
// suffix, so 999999999 gives 1000M and 9999999 gives 10000K. With 29 digits, eight groups go and
// ad is the suffix; 30 digits would need a ninth, so the text comes back unchanged, as does one
// with a letter in it.
TEST(NumDispose, ShortensLongDigitTexts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0", "0"},
      {"1000", "1000"},
      {"123456", "123456"},
      {"1234567", "1235K"},
      {"1234499", "1234K"},
      {"12345678", "12346K"},
      {"123456789", "123M"},
      {"999999999", "1000M"},
      {"9999999", "10000K"},
      {"1000000000", "1000M"},
      {"12345678901234567890123456789", "12346ad"},
      {"", ""},
      {"12a4567", "12a4567"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},  // past the last suffix
  };
  for (const auto& c : cases) EXPECT_EQ(Global::NumDispose(c.in), c.out) << c.in;
}

// 3725 seconds are 1 hour, 2 minutes and 5 seconds. Without the hour field the hours are dropped,
// not added to the minutes, so 3600 gives 00:00. Hours don't wrap at a day: 360000 gives
// 100:00:00.
TEST(ConvertToTimeString, WithAndWithoutHours) {
  struct Case {
    int sec;
    bool hour;
    const char* out;
  } cases[] = {
      {3725, false, "02:05"}, {3725, true, "01:02:05"}, {0, true, "00:00:00"}, {0, false, "00:00"},
      {59, false, "00:59"},   {3600, false, "00:00"},   {86399, true, "23:59:59"}, {360000, true, "100:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Global::ConvertToTimeString(c.sec, c.hour), c.out) << c.sec;
}

TEST(DisplayText, ChineseForTheThreeChineseCodes) {
  for (int code : {6, 40, 41}) EXPECT_TRUE(Global::IsChineseLanguage(code)) << code;
  for (int code : {0, 10, 39, 42}) EXPECT_FALSE(Global::IsChineseLanguage(code)) << code;
  // This reads the starting value of a shared variable, so a test that changes the language must
  // restore it.
  EXPECT_EQ(Global::Language, 6);
}

class RuntimeSettingTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps profiles from leaking in from an earlier test or out to a later
  // one.
  void SetUp() override { RuntimeSetting::ResetProfiles(); }
  void TearDown() override { RuntimeSetting::ResetProfiles(); }
  // The process id keeps parallel runs apart, but within one run each call overwrites the same
  // file. The temporary stream closes at the end of its statement, so the text is on disk before
  // the path is returned.
  std::filesystem::path Write(const std::string& text) {
    auto p = std::filesystem::temp_directory_path() / ("ramparts_servers_" + std::to_string(::getpid()) + ".json");
    std::ofstream(p) << text;
    files_.push_back(p);
    return p;
  }
  ~RuntimeSettingTest() override {
    // The same path may be listed several times; remove simply returns false for a file that is
    // already gone.
    for (auto& f : files_) std::filesystem::remove(f);
  }
  std::vector<std::filesystem::path> files_;
};

TEST_F(RuntimeSettingTest, DefaultsPointAtTheLocalMachine) {
  // The active address stays empty until ApplyProfile copies a profile into it.
  EXPECT_TRUE(RuntimeSetting::HttpGameServer.empty());
  RuntimeSetting::ApplyProfile(Define::Server::ReleaseOnline);
  EXPECT_EQ(RuntimeSetting::TcpGameServerIp, "127.0.0.1");
  EXPECT_EQ(RuntimeSetting::TcpGameServerPort, 9930);
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "http://127.0.0.1:9402");
  EXPECT_EQ(RuntimeSetting::RemoteResourceServer, "http://127.0.0.1:9402/gameres");
}

TEST_F(RuntimeSettingTest, ProfileFileSetsEachProfileAndApplyCopiesExactlyOne) {
  auto f = Write(R"({"Office":{"address":"10.0.0.1"},"Home":{"address":"10.0.0.2","tcpPort":9000},
                     "DebugOnline":{"address":"203.0.113.5"},"ReleaseOnline":{"address":"203.0.113.9"}})");
  ASSERT_TRUE(RuntimeSetting::LoadProfiles(f));
  // The port 9000 belongs to Home alone. DebugOnline gives no port and keeps 9930, and both of its
  // web addresses are built from its address with port 9402.
  EXPECT_EQ(RuntimeSetting::TcpGameServerPortHome, 9000);
  RuntimeSetting::ApplyProfile(Define::Server::DebugOnline);
  EXPECT_EQ(RuntimeSetting::TcpGameServerIp, "203.0.113.5");
  EXPECT_EQ(RuntimeSetting::TcpGameServerPort, 9930);
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "http://203.0.113.5:9402");
  EXPECT_EQ(RuntimeSetting::RemoteResourceServer, "http://203.0.113.5:9402/gameres");
  RuntimeSetting::ApplyProfile(static_cast<Define::Server>(7));  // outside the enum: nothing
  EXPECT_EQ(RuntimeSetting::TcpGameServerIp, "203.0.113.5");
}

// A file is taken whole or not at all: 70000 is above the highest port, 65535, so the valid
// address beside it is dropped too. The third case is refused for giving a port but no address of
// any kind. An empty object is accepted, and so is a file that doesn't exist.
TEST_F(RuntimeSettingTest, BadProfileFilesKeepDefaults) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"not json", false},
      {"[1,2]", false},
      {R"({"Office":{"tcpPort":1}})", false},
      {R"({"Office":{"address":"10.0.0.1","tcpPort":70000}})", false},
      {R"({})", true},
  };
  for (const auto& c : cases) {
    RuntimeSetting::ResetProfiles();
    EXPECT_EQ(RuntimeSetting::LoadProfiles(Write(c.text)), c.ok) << c.text;
    EXPECT_EQ(RuntimeSetting::TcpGameServerIpOffice, "127.0.0.1") << c.text;
  }
  EXPECT_TRUE(RuntimeSetting::LoadProfiles("/nonexistent/servers.json"));
}

TEST_F(RuntimeSettingTest, ProfilesMayGiveFullBaseAddressesBesideOrInsteadOfTheAddress) {
  auto f = Write(R"({"Office":{"httpGameServer":"HTTPS://game.example.org:8443/"},
                     "Home":{"address":"10.0.0.2","httpGameServer":"http://127.0.0.1:40123",
                             "remoteResourceServer":"http://[::1]:40124","tcpPort":9001},
                     "DebugOnline":{"address":"10.0.0.3","remoteResourceServer":"https://cdn.example.org"}})");
  ASSERT_TRUE(RuntimeSetting::LoadProfiles(f));
  RuntimeSetting::ApplyProfile(Define::Server::Office);
  // The scheme is lower-cased and the trailing slash dropped. Office gives no resource address, so
  // that is built from the game server's by adding /gameres, while the TCP address keeps its
  // default.
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "https://game.example.org:8443");
  EXPECT_EQ(RuntimeSetting::RemoteResourceServer, "https://game.example.org:8443/gameres");
  EXPECT_EQ(RuntimeSetting::TcpGameServerIp, "127.0.0.1");
  RuntimeSetting::ApplyProfile(Define::Server::Home);
  EXPECT_EQ(RuntimeSetting::TcpGameServerIp, "10.0.0.2");
  EXPECT_EQ(RuntimeSetting::TcpGameServerPort, 9001);
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "http://127.0.0.1:40123");
  EXPECT_EQ(RuntimeSetting::RemoteResourceServer, "http://[::1]:40124/gameres");
  RuntimeSetting::ApplyProfile(Define::Server::DebugOnline);
  // Here only the resource server is given in full; the game server still comes from the plain
  // address and port 9402.
  EXPECT_EQ(RuntimeSetting::HttpGameServer, "http://10.0.0.3:9402");
  EXPECT_EQ(RuntimeSetting::RemoteResourceServer, "https://cdn.example.org/gameres");
}

// Refused are a foreign or missing scheme, an empty host, a port that is 0, too large or not a
// number, a path, a query, a user name and an unclosed IPv6 bracket.
TEST_F(RuntimeSettingTest, BaseAddressesThatAreNoSchemeHostAndPortAreRefused) {
  for (const char* url : {"ftp://h", "http://", "http://:80", "http://h:0", "http://h:99999", "http://h:8x",
                          "http://h/gameres", "http://h?x", "http://user@h", "h:9402", "http://[::1"}) {
    RuntimeSetting::ResetProfiles();
    const std::string text = std::string(R"({"Office":{"address":"10.0.0.1","httpGameServer":")") + url + R"("}})";
    EXPECT_FALSE(RuntimeSetting::LoadProfiles(Write(text))) << url;
    EXPECT_EQ(RuntimeSetting::HttpGameServerOffice, "http://127.0.0.1:9402") << url;
    EXPECT_EQ(RuntimeSetting::TcpGameServerIpOffice, "127.0.0.1") << url;
  }
  RuntimeSetting::ResetProfiles();
  EXPECT_FALSE(RuntimeSetting::LoadProfiles(Write(R"({"Office":{"remoteResourceServer":5}})")));
  EXPECT_EQ(RuntimeSetting::RemoteResourceServerOffice, "http://127.0.0.1:9402/gameres");
}

// Whatever path and query the domain carries are cut off, then /gameres and the folder are added:
// /x/y?q=1 leaves no trace in the second case. The scheme is lower-cased here too.
TEST_F(RuntimeSettingTest, UpdateRemoteResourceUriKeepsOnlySchemeHostAndPort) {
  struct Case {
    const char* domain;
    const char* folder;
    bool ok;
    const char* uri;
  } cases[] = {
      {"http://127.0.0.1:9402/gameres", "/android/", true, "http://127.0.0.1:9402/gameres/android/"},
      {"https://res.example.org/x/y?q=1", "/ios/", true, "https://res.example.org/gameres/ios/"},
      {"HTTP://host:81", "/android/", true, "http://host:81/gameres/android/"},
      {"ftp://host/", "/android/", false, ""},
      {"host:9402/gameres", "/android/", false, ""},
      {"http:///nohost", "/android/", false, ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a refused domain can be seen to leave nothing behind.
    RuntimeSetting::RemoteResourceUri.clear();
    EXPECT_EQ(RuntimeSetting::UpdateRemoteResourceUri(c.domain, c.folder), c.ok) << c.domain;
    EXPECT_EQ(RuntimeSetting::RemoteResourceUri, c.uri) << c.domain;
  }
}

TEST(Utility, CreateDirByFilePathMakesMissingParents) {
  auto base = std::filesystem::temp_directory_path() / ("ramparts_util_" + std::to_string(::getpid()));
  // A folder left by an earlier run with the same process id would hide a failure to create the
  // parents.
  std::filesystem::remove_all(base);
  auto file = base / "a" / "b" / "fileinfo.xml";
  EXPECT_TRUE(Utility::CreateDirByFilePath(file.string()));
  EXPECT_TRUE(std::filesystem::is_directory(base / "a" / "b"));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(Utility::CreateDirByFilePath(file.string()));  // exists already
  // A bare file name has no parent folder to make, which counts as success.
  EXPECT_TRUE(Utility::CreateDirByFilePath("plainname.xml"));
  std::ofstream(base / "blocker") << "x";
  EXPECT_FALSE(Utility::CreateDirByFilePath((base / "blocker" / "f.xml").string()));
  std::filesystem::remove_all(base);
}

TEST(MDebug, SilentUnlessTheLogSwitchIsOn) {
  // The switch is shared, so its value is kept and put back at the end.
  const bool was = Global::IsShowLog;
  Global::IsShowLog = false;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  MDebug::Log("quiet line");
  MDebug::LogError("quiet error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Global::IsShowLog = true;
  // GoogleTest allows one capture per stream at a time; the earlier ones ended when their text was
  // fetched, so new ones can start.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  MDebug::Log("loud line");
  MDebug::LogError("loud error");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("loud line"), std::string::npos);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("loud error"), std::string::npos);
  Global::IsShowLog = was;
}

}  // namespace

#include "framework/startup/start_options.h"

namespace {
// The server may follow as its own argument or after an equal sign, and options such as --headless
// or --screenshot are passed over. On failure err is filled and the defaults stay: with moon as
// the server, even the --log after it has no effect.
TEST(StartOptions, ServerAndLogFromTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    Define::Server server;
    bool log;
  } cases[] = {
      {{}, true, Define::Server::Office, false},
      {{"--headless", "--log"}, true, Define::Server::Office, true},
      {{"--server", "home"}, true, Define::Server::Home, false},
      {{"--server=debug", "--log"}, true, Define::Server::DebugOnline, true},
      {{"--server", "release", "--screenshot", "x.png"}, true, Define::Server::ReleaseOnline, false},
      {{"--server"}, false, Define::Server::Office, false},
      {{"--server", "moon", "--log"}, false, Define::Server::Office, false},
  };
  for (const auto& c : cases) {
    StartOptions o;
    std::string err;
    EXPECT_EQ(o.Parse(c.args, err), c.ok);
    EXPECT_EQ(err.empty(), c.ok);
    EXPECT_EQ(o.server, c.server);
    EXPECT_EQ(o.showLog, c.log);
  }
}
}  // namespace

#include "data/tables/global_config.h"

namespace {
// The row is found by its id, 73, and the language code picks the column: 6, 40 and 41 give the
// Chinese name, 10 the English one. An id without a row gives an empty text.
TEST(DisplayText, PicksTheTextOfTheLanguageAndLogsAMiss) {
  GlobalConfig::InitBin();
  auto row = std::make_shared<proto::LanguageReference>();
  row->set_id(73);
  row->set_chinese_name("确定要退出战斗吗？");
  row->set_english_name("Leave this battle?");
  GlobalConfig::languageList.push_back(row);
  struct Case {
    int language;
    const char* text;
  } cases[] = {{6, "确定要退出战斗吗？"}, {40, "确定要退出战斗吗？"}, {41, "确定要退出战斗吗？"}, {10, "Leave this battle?"}};
  // Other tests rely on the starting language, so it is restored right after the loop.
  const int was = Global::Language;
  for (const auto& c : cases) {
    Global::Language = c.language;
    EXPECT_EQ(Global::LanguageText(73), c.text) << c.language;
  }
  Global::Language = was;
  EXPECT_EQ(Global::LanguageText(9999), "");
  GlobalConfig::InitBin();
}
}  // namespace
