// The content update end to end: every state from the resource list to the last step.
#include "support/update_fixture.h"

namespace {

using updatetest::ContentUpdate;
using updatetest::ReadFile;
using updatetest::WriteFile;

TEST_F(ContentUpdate, SameContentDownloadsNothingAndSavesTheServerList) {
  StartClient();
  // The transport, through which alone the login and the game scene can follow, comes last.
  int transports = 0;
  bool readyBefore = true;
  AssetUpdater::CreateHttpGameNetwork = [&] {
    ++transports;
    readyBefore = PlayerSystem::IsLoadAssetBundles;
    EXPECT_EQ(Global::SpriteAtlases.size(), 7u);
    EXPECT_GT(AssetLoader::CacheAssets.count(kModel), 0u);
    EXPECT_GT(AssetLoader::EffectsCacheAssets.count(kEffect), 0u);
  };
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(transports, 1);
  EXPECT_FALSE(readyBefore);
  EXPECT_TRUE(Downloads().empty());
  EXPECT_TRUE(PersistentFiles().empty());
  EXPECT_EQ(ReadFile(persistent / "res/fileinfo.xml"), ReadFile(served / "res/fileinfo.xml"));
  // The bar moves only in the UI preload, which completes it.
  EXPECT_TRUE(BarCompleted());
  ASSERT_FALSE(barStates.empty());
  for (int state : barStates) EXPECT_EQ(state, 4);
  EXPECT_FALSE(Logged("更新资源  100%"));
  // The last step made the services and set the flag.
  EXPECT_TRUE(PlayerSystem::IsLoadAssetBundles);
  EXPECT_NE(SoundManager::Instance, nullptr);
  EXPECT_GT(GlobalConfig::towerList.size(), 0u);
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
}

TEST_F(ContentUpdate, FirstStartFetchesWhatDiffersSecondStartNothingThenTheChangedFile) {
  ServeNewVersion(kModel, 2, ReadFile(served / kModel));
  ServeNewVersion(kEffect, 5, ReadFile(served / kEffect));

  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Downloads(), (std::vector<std::string>{kEffect, kModel}));
  EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{kEffect, kModel}));
  EXPECT_EQ(ReadFile(persistent / kModel), ReadFile(served / kModel));
  EXPECT_EQ(SavedVersion(kModel), 2);
  EXPECT_EQ(SavedVersion(kEffect), 5);
  EXPECT_TRUE(Logged("更新资源  100%"));
  EXPECT_TRUE(Logged("ReadPath " + http.Url("/gameres/android/") + kModel));
  // The downloaded copy is the one preloaded.
  EXPECT_NE(AssetLoader::GetBundle(kModel), nullptr);

  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(Downloads().empty());

  // The server's bullet package changes (another valid package) under a higher version.
  ServeNewVersion(kModel, 3, ReadFile(served / "res/models/monster.model"));
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Downloads(), (std::vector<std::string>{kModel}));
  EXPECT_EQ(ReadFile(persistent / kModel), ReadFile(served / "res/models/monster.model"));
  EXPECT_EQ(SavedVersion(kModel), 3);
}

TEST_F(ContentUpdate, DeletedEntryIsNeitherFetchedNorRemoved) {
  ServeNewVersion(kModel, 2, ReadFile(served / kModel));
  StartClient();
  ASSERT_TRUE(RunToEnd());
  ASSERT_TRUE(fs::exists(persistent / kModel));

  XmlResourceList list;
  ASSERT_TRUE(list.ReadFromXml(ReadFile(served / "res/fileinfo.xml")));
  auto item = *list.GetItem(kModel);
  item.Version = 9;
  item.Deleted = true;
  AddServedEntry(item);
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(Downloads().empty());
  EXPECT_TRUE(fs::exists(persistent / kModel));
  ASSERT_NE(SavedList().GetItem(kModel), nullptr);
  EXPECT_TRUE(SavedList().GetItem(kModel)->Deleted);
  EXPECT_EQ(AssetLoader::CacheAssets.count(kModel), 0u);
}

TEST_F(ContentUpdate, MissingOrEmptyListIsFetchedAgainEveryTwoSeconds) {
  const std::string good = ReadFile(served / "res/fileinfo.xml");
  struct Case {
    const char* name;
    std::function<void(ContentUpdate&)> fault;
  } cases[] = {
      {"404", [](ContentUpdate& t) { t.SetFaults([](auto& o) { o.failPaths = {"res/fileinfo.xml"}; }); }},
      {"empty list", [](ContentUpdate& t) { WriteFile(t.served / "res/fileinfo.xml", "<FileInfo></FileInfo>"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(persistent);
    fs::create_directories(persistent);
    c.fault(*this);
    StartClient();
    // When each fetch reaches the server, in game time.
    std::vector<double> at;
    RunUntil([&] {
      if (ListFetches() > static_cast<int>(at.size())) at.push_back(engine::Time::Now());
      return at.size() == 4;
    }, 20);
    ASSERT_EQ(at.size(), 4u);
    // Once after the first second, then 2 s after each failure (plus the reply's few frames).
    EXPECT_GE(at[0], 1.0);
    EXPECT_LT(at[0], 2.0);
    for (std::size_t i = 1; i < at.size(); ++i) {
      EXPECT_GE(at[i] - at[i - 1], 2.0);
      EXPECT_LT(at[i] - at[i - 1], 3.0);
    }
    EXPECT_TRUE(Logged("服务器连接已断开"));
    EXPECT_FALSE(PlayerSystem::IsLoadAssetBundles);
    EXPECT_FALSE(fs::exists(persistent / "res/fileinfo.xml"));

    // The server comes back: start-up goes on by itself.
    SetFaults([](auto& o) { o.failPaths.clear(); });
    WriteFile(served / "res/fileinfo.xml", good);
    ASSERT_TRUE(RunToEnd());
  }
}

TEST_F(ContentUpdate, FailedOrCutOffDownloadStopsStartUpAndLeavesTheOldCopy) {
  ServeNewVersion(kModel, 2, ReadFile(served / kModel));
  StartClient();
  ASSERT_TRUE(RunToEnd());
  const std::string good = ReadFile(persistent / kModel);

  struct Case {
    const char* name;
    std::function<void(devserver::ResourceOptions&)> fault;
  } cases[] = {
      {"404", [](auto& o) { o.failPaths = {kModel}; }},
      {"cut off", [](auto& o) { o.truncatePaths = {kModel}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServeNewVersion(kModel, 3, ReadFile(served / "res/models/monster.model"));
    SetFaults([](auto& o) { o.failPaths.clear(); o.truncatePaths.clear(); });
    SetFaults(c.fault);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return !Global::IsConnect; }, 30));
    RunFor(3);
    EXPECT_FALSE(Global::IsConnect);
    EXPECT_FALSE(PlayerSystem::IsLoadAssetBundles);
    EXPECT_TRUE(Logged("Download file failed:" + http.Url("/gameres/android/") + kModel));
    EXPECT_TRUE(Logged("服务器连接已断开"));
    // Nothing after the download ran: no tables, no preload, no bar completion.
    EXPECT_EQ(GlobalConfig::towerList.size(), 0u);
    EXPECT_FALSE(BarCompleted());
    // The earlier copy and its recorded version are untouched; no half file lies about.
    EXPECT_EQ(ReadFile(persistent / kModel), good);
    EXPECT_EQ(SavedVersion(kModel), 2);
    EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{kModel}));
  }

  // Mended server: the next start fetches the file and goes through.
  SetFaults([](auto& o) { o.failPaths.clear(); o.truncatePaths.clear(); });
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Downloads(), (std::vector<std::string>{kModel}));
  EXPECT_EQ(SavedVersion(kModel), 3);
}

TEST_F(ContentUpdate, FilesThatArrivedBeforeAFailureStayRecorded) {
  // The list order puts the effect before the model.
  ServeNewVersion(kEffect, 4, ReadFile(served / kEffect));
  ServeNewVersion(kModel, 4, ReadFile(served / kModel));
  SetFaults([](auto& o) { o.failPaths = {kModel}; });
  StartClient();
  ASSERT_TRUE(RunUntil([] { return !Global::IsConnect; }, 30));
  RunFor(3);
  EXPECT_FALSE(Global::IsConnect);
  EXPECT_EQ(SavedVersion(kEffect), 4);
  EXPECT_NE(SavedVersion(kModel), 4);

  SetFaults([](auto& o) { o.failPaths.clear(); });
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Downloads(), (std::vector<std::string>{kModel}));
}

TEST_F(ContentUpdate, EntryLeavingTheContentFolderIsSkipped) {
  WriteFile(root / "escape.txt", "outside");
  for (const char* path : {"../escape.txt", "res/../../escape.txt", "/tmp/escape.txt", "res\\..\\x.txt"}) {
    XmlResourceList::Item item;
    item.Path = path;
    item.Size = 7;
    item.Version = 9;
    AddServedEntry(item);
  }
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(Downloads().empty());
  EXPECT_TRUE(Logged("Resource path refused: ../escape.txt"));
  EXPECT_TRUE(PersistentFiles().empty());
  EXPECT_EQ(ReadFile(root / "escape.txt"), "outside");
  EXPECT_EQ(SavedList().GetItem("../escape.txt"), nullptr);
  EXPECT_NE(SavedList().GetItem(kModel), nullptr);
}

TEST_F(ContentUpdate, UiPreloadTakesPackagedOnlyPackagesAndKeepsTheBarInRange) {
  // The server no longer lists one UI package; the packaged copy still has it.
  XmlResourceList list;
  ASSERT_TRUE(list.ReadFromXml(ReadFile(served / "res/fileinfo.xml")));
  XmlResourceList trimmed;
  for (const auto& item : list.GetAllItems())
    if (item.Path != "res/ui/tippanel.ui") trimmed.AddToItems(item);
  WriteFile(served / "res/fileinfo.xml", trimmed.ToXml());

  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_NE(AssetLoader::GetUIAsset("res/ui/tippanel.ui"), nullptr);
  EXPECT_NE(AssetLoader::GetUIAsset("res/ui/noticepanel.ui"), nullptr);
  // Its size is not in the server's total: the bar is held at 100% all the same.
  ASSERT_FALSE(barCalls.empty());
  for (const auto& [v, type] : barCalls) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_TRUE(BarCompleted());
}

}  // namespace
