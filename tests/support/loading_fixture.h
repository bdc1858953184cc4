/*
 * Lets a test fill the two folders with packages and lists, set the remote list in memory and
 * drive a loader routine to its end through Run, which makes the loader on first use. The loader,
 * its lists and the log sink are static state shared by the whole process, so they are reset at
 * both ends of a test. SetRemote changes that state directly, while WriteList goes through a file
 * on disk.
 */
#pragma once
// A packaged and a downloaded content folder in a fresh temporary directory, real packages in
// them, and the log captured.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/content/package.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/paths.h"
#include "framework/content/asset_loader.h"
#include "framework/core/global.h"
#include "support/game_settings.h"
#include "support/wav.h"

namespace fs = std::filesystem;

// A short silent WAV clip (100 samples).
inline std::vector<std::uint8_t> TinyWav() { return testsupport::SilentWav(0.0125, 8000); }

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() / ("ramparts-loading-" + std::to_string(std::random_device{}()));
    packaged = root / "packaged";
    persistent = root / "persistent";
    fs::create_directories(packaged / "res");
    fs::create_directories(persistent);
    engine::platform::SetPackagedDataPath(packaged);
    engine::platform::SetPersistentDataPath(persistent);
    testsupport::UseGameSettings();
    AssetLoader::ResetForTests();
    Global::IsShowLog = true;
    // The sink captures this, so TearDown has to take it out before the fixture is destroyed.
    engine::log::SetSink([this](engine::log::Level, std::string_view line) { logs.emplace_back(line); });
  }

  void TearDown() override {
    if (AssetLoader::Instance) {
      engine::Destroy(AssetLoader::Instance->GetNode());
      e.StepFrames(1);
    }
    AssetLoader::Instance = nullptr;
    engine::log::SetSink(nullptr);
    Global::IsShowLog = false;
    AssetLoader::ResetForTests();
    // With an error_code remove_all reports a failed delete there instead of throwing, so leftover
    // files don't fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // A package of text assets ("name" -> text), first one first.
  static void WriteTextPackage(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& assets) {
    engine::content::PackageWriter w;
    for (const auto& [n, t] : assets) w.AddText(n, t);
    // A failed ASSERT_ returns from this helper only; the calling test runs on unless it checks
    // for fatal failures itself.
    std::string err;
    ASSERT_TRUE(w.Save(file, &err)) << err;
  }

  static void WriteList(const fs::path& file, const std::vector<XmlResourceList::Item>& items) {
    XmlResourceList list;
    for (const auto& i : items) list.AddToItems(i);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(list.Save(file.string()));
  }

  static XmlResourceList::Item Item(std::string path, int version, int size = 100, bool deleted = false) {
    XmlResourceList::Item i;
    i.Path = std::move(path);
    i.Version = version;
    i.Size = size;
    i.Deleted = deleted;
    return i;
  }

  void SetRemote(const std::vector<XmlResourceList::Item>& items) {
    // A new list each time, so a second call leaves only its own items.
    AssetLoader::RemoteResourceList = std::make_shared<XmlResourceList>();
    for (const auto& i : items) AssetLoader::RemoteResourceList->AddToItems(i);
  }

  // Runs a routine on the loader's component until it ends (loopback HTTP gets real time).
  void Run(engine::Routine r) {
    if (!AssetLoader::Instance) AssetLoader::Init();
    // The loader reads the packaged list when it starts, one frame after it is made.
    if (!AssetLoader::BuiltinResourceList) e.StepFrames(1);
    engine::RoutineHandle h = AssetLoader::Instance->StartRoutine(std::move(r));
    // At most 2000 frames: the first 21 run without a pause, the rest sleep 2 ms each while the
    // routine runs, so a stuck one fails after about 4 s of sleeping.
    for (int i = 0; i < 2000 && h.IsRunning(); ++i) {
      e.StepFrames(1);
      if (h.IsRunning() && i > 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(h.IsRunning()) << "routine did not end";
  }

  bool Logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  static std::string TextOf(const AssetPtr& a) {
    auto t = a ? a->As<std::string>() : nullptr;
    return t ? *t : std::string("<none>");
  }

  engine::Engine e;
  fs::path root, packaged, persistent;
  std::vector<std::string> logs;
};
