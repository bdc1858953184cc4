// The content update when things go wrong on the client's side or arrive damaged: disk writes
// that fail, replies that look whole but are not, digests that do not match, a damaged saved list.
#include "support/update_fixture.h"

namespace {

using updatetest::ContentUpdate;
using updatetest::ReadFile;
using updatetest::WriteFile;

// Start-up ran past the downloads: tables read, bar completed, content ready.
bool RanPastTheDownloads(const ContentUpdate& t) {
  return GlobalConfig::towerList.size() > 0 || t.BarCompleted() || PlayerSystem::IsLoadAssetBundles;
}

class UpdateFailures : public ContentUpdate {
 protected:
  // Both logs off, as in a player's build: only the error log still writes.
  void Quiet() {
    Global::IsShowLog = false;
    engine::log::SetEnabled(false);
  }
  // Runs until start-up has nothing more to do (it stopped) or reached its end.
  void RunUntilStopped() {
    RunUntil([] { return !Global::IsConnect || PlayerSystem::IsLoadAssetBundles; }, 20);
    RunFor(3);
  }
  const std::string dataUrl() const { return http.Url("/gameres/android/"); }
};

// The updater's own writes fail (a folder stands where its file must go; as root no permission
// stops a write). Start-up stops, the error log says why with the other logs off, and nothing is
// recorded that is not on disk.
TEST_F(UpdateFailures, DiskWritesThatFailStopStartUpVisibly) {
  struct Case {
    const char* name;
    const char* blocked;  // below the persistent folder
    bool newModel;        // the server has a newer model to fetch
    const char* error;
  } cases[] = {
      {"downloaded file", kModel, true, "cannot write downloaded file"},
      {"record after a download", "res/fileinfo.xml", true, "content update stopped"},
      {"list after the walk", "res/fileinfo.xml", false, "content update stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server back at the packaged content, then the newer model when the case has one.
    WriteFile(served / "res/fileinfo.xml", ReadFile(packaged / "res/fileinfo.xml"));
    WriteFile(served / kModel, ReadFile(packaged / kModel));
    if (c.newModel) ServeNewVersion(kModel, 2, ReadFile(served / "res/models/monster.model"));
    fs::remove_all(persistent);
    fs::create_directories(persistent / c.blocked / "in-the-way");
    StartClient();
    Quiet();
    RunUntilStopped();
    engine::log::SetEnabled(true);

    EXPECT_FALSE(PlayerSystem::IsLoadAssetBundles);
    EXPECT_FALSE(RanPastTheDownloads(*this));
    EXPECT_TRUE(LoggedError(c.error)) << (errors.empty() ? "" : errors.back());
    // The game's own lines stay silent with the switch off.
    EXPECT_FALSE(Logged("Download file failed:"));
    EXPECT_FALSE(Logged("ReadPath "));
    EXPECT_TRUE(fs::is_directory(persistent / c.blocked / "in-the-way"));
    // No temporary file is left next to the blocked one.
    for (const auto& e : fs::recursive_directory_iterator(persistent))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    // Once the way is clear the next start goes through and records what it fetched.
    fs::remove_all(persistent / c.blocked);
    StartClient();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Downloads().size(), c.newModel ? 1u : 0u);
    EXPECT_EQ(SavedVersion(kModel), c.newModel ? 2 : 1);
    EXPECT_EQ(ReadFile(persistent / "res/fileinfo.xml"), ReadFile(served / "res/fileinfo.xml"));
  }
}

// The server closes the connection after half the body and sent no length: the transfer looks
// complete. The listed digest tells, so the half file is neither put in place nor recorded.
TEST_F(UpdateFailures, BodyCutWithoutALengthIsNotRecordedAsGood) {
  ServeNewVersion(kModel, 2, ReadFile(served / kModel));
  StartClient();
  ASSERT_TRUE(RunToEnd());
  const std::string good = ReadFile(persistent / kModel);

  ServeNewVersion(kModel, 3, ReadFile(served / "res/models/monster.model"));
  SetFaults([](auto& o) { o.cutPaths = {kModel}; });
  StartClient();
  RunUntilStopped();
  EXPECT_EQ(Downloads(), (std::vector<std::string>{kModel}));
  EXPECT_FALSE(Global::IsConnect);
  EXPECT_FALSE(RanPastTheDownloads(*this));
  EXPECT_TRUE(LoggedError("does not match its Md5"));
  EXPECT_TRUE(Logged("Download file failed:" + dataUrl() + kModel));
  EXPECT_EQ(ReadFile(persistent / kModel), good);
  EXPECT_EQ(SavedVersion(kModel), 2);
  EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{kModel}));

  SetFaults([](auto& o) { o.cutPaths.clear(); });
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(ReadFile(persistent / kModel), ReadFile(served / kModel));
  EXPECT_EQ(SavedVersion(kModel), 3);
}

// Where the list gives a digest, whole bytes that do not have it are a failed download; the
// digest's case does not matter, and an entry without one is taken as it comes.
TEST_F(UpdateFailures, DigestDecidesWhetherADownloadCounts) {
  const std::string other = ReadFile(served / "res/models/monster.model");
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> listed;  // from the true digest
    bool counts;
  } cases[] = {
      {"another file's digest", [&](const std::string&) { return engine::content::Md5Hex(ReadFile(served / kEffect)); },
       false},
      {"one digit changed", [](std::string d) { d[5] = d[5] == '0' ? '1' : '0'; return d; }, false},
      {"not a digest", [](const std::string&) { return std::string("x"); }, false},
      {"in capitals", [](std::string d) { for (char& ch : d) ch = static_cast<char>(std::toupper(ch)); return d; },
       true},
      {"none given", [](const std::string&) { return std::string(); }, true},
  };
  int version = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(persistent);
    fs::create_directories(persistent);
    ServeNewVersion(kModel, ++version, other);
    XmlResourceList list;
    ASSERT_TRUE(list.ReadFromXml(ReadFile(served / "res/fileinfo.xml")));
    auto item = *list.GetItem(kModel);
    item.Md5 = c.listed(item.Md5);
    AddServedEntry(item);

    StartClient();
    if (c.counts) {
      ASSERT_TRUE(RunToEnd());
      EXPECT_EQ(ReadFile(persistent / kModel), other);
      EXPECT_EQ(SavedVersion(kModel), version);
    } else {
      RunUntilStopped();
      EXPECT_FALSE(Global::IsConnect);
      EXPECT_FALSE(RanPastTheDownloads(*this));
      EXPECT_TRUE(LoggedError("does not match its Md5"));
      EXPECT_FALSE(fs::exists(persistent / kModel));
      EXPECT_TRUE(PersistentFiles().empty());
      EXPECT_FALSE(fs::exists(persistent / "res/fileinfo.xml"));
    }
  }
}

// A saved list that no longer reads (cut short, or not XML at all) costs downloads, nothing
// else: the error log names it, what it recorded is fetched again and the list is written whole.
TEST_F(UpdateFailures, DamagedSavedListIsFetchedAgainAndRewritten) {
  ServeNewVersion(kModel, 2, ReadFile(served / kModel));
  StartClient();
  ASSERT_TRUE(RunToEnd());
  const std::string whole = ReadFile(persistent / "res/fileinfo.xml");

  for (const std::string& damaged : {whole.substr(0, whole.size() / 2), std::string("\x00\x01garbage", 9)}) {
    SCOPED_TRACE(damaged.size());
    WriteFile(persistent / "res/fileinfo.xml", damaged);
    StartClient();
    Quiet();
    ASSERT_TRUE(RunToEnd());
    engine::log::SetEnabled(true);
    EXPECT_TRUE(LoggedError("damaged resource list"));
    EXPECT_EQ(Downloads(), (std::vector<std::string>{kModel}));
    EXPECT_EQ(ReadFile(persistent / "res/fileinfo.xml"), whole);
    EXPECT_EQ(SavedVersion(kModel), 2);
  }
}

}  // namespace
