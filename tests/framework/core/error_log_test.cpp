// Failures of the client's own making are written to the error log whatever the log switches
// say; the game's own lines (MDebug) and information lines stay silent with the switches off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "framework/content/utility.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/core/runtime_setting.h"

namespace fs = std::filesystem;

namespace {

// Both switches, Global::IsShowLog and the engine log's own, are off during the test, while the
// sink sorts lines by level into errors and others. The sink captures this, so TearDown must
// remove it before the fixture is destroyed.
class ErrorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("ramparts-errorlog-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    wasShowLog = Global::IsShowLog;
    Global::IsShowLog = false;
    engine::log::SetEnabled(false);
    engine::log::SetSink([this](engine::log::Level level, std::string_view line) {
      (level == engine::log::Level::Error ? errors : others).emplace_back(line);
    });
  }
  void TearDown() override {
    engine::log::SetSink(nullptr);
    engine::log::SetEnabled(true);
    Global::IsShowLog = wasShowLog;
    RuntimeSetting::ResetProfiles();
    fs::remove_all(dir);
  }
  bool HasError(const std::string& part) const {
    for (const auto& l : errors)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  fs::path dir;
  bool wasShowLog = false;
  std::vector<std::string> errors, others;
};

TEST_F(ErrorLog, OwnFailuresAreWrittenWithEveryLogSwitchOff) {
  std::ofstream(dir / "servers.json") << "{ not json";
  // A regular file stands where the path needs a folder, so creating res below it fails.
  std::ofstream(dir / "blocker") << "a file where a folder must go";
  // The capture has to start before the calls that log.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RuntimeSetting::LoadProfiles(dir / "servers.json"));
  EXPECT_FALSE(Utility::CreateDirByFilePath((dir / "blocker" / "res" / "fileinfo.xml").string()));
  MDebug::Log("game line");
  MDebug::LogError("game error line");
  engine::log::Info("information line");
  const std::string err = testing::internal::GetCapturedStderr();

  // A failure of the client's own must reach both the sink and stderr. The MDebug lines must show
  // up in neither, and the information line must not reach the sink.
  EXPECT_TRUE(HasError("server profiles are no JSON object")) << err;
  EXPECT_TRUE(HasError("cannot create folder")) << err;
  EXPECT_NE(err.find("server profiles are no JSON object"), std::string::npos) << err;
  EXPECT_FALSE(HasError("game error line"));
  EXPECT_TRUE(others.empty());
  EXPECT_EQ(err.find("game"), std::string::npos) << err;
}

}  // namespace
