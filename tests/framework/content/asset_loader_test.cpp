// Which copy is read, the preloads and their caches, and what a missing or unloaded package
// leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "engine/audio/audio_clip.h"
#include "engine/core/node.h"
#include "engine/platform/paths.h"
#include "framework/content/asset_loader.h"
#include "framework/content/coroutine_join.h"
#include "framework/core/runtime_setting.h"
#include "framework/content/global_pools.h"
#include "framework/startup/asset_updater.h"
#include "support/loading_fixture.h"
#include "support/loopback_server.h"

namespace {

struct PathCase {
  std::string (*op)(std::string_view);
  const char* in;
  const char* out;
};

// Each function puts its folder in front, its extension at the end and everything in lower case,
// and leaves alone what is already there: LoginPanel gains both parts, RES/UI/LoginPanel.UI only
// changes case.
TEST(ContentNames, FolderAndExtensionAddedOnceLowerCased) {
  const PathCase cases[] = {
      {AssetLoader::GetUIPath, "LoginPanel", "res/ui/loginpanel.ui"},
      {AssetLoader::GetUIPath, "res/ui/loginpanel.ui", "res/ui/loginpanel.ui"},
      {AssetLoader::GetUIPath, "RES/UI/LoginPanel.UI", "res/ui/loginpanel.ui"},
      {AssetLoader::GetModelPath, "Tower1Row1Column", "res/models/tower1row1column.model"},
      {AssetLoader::GetEffectPath, "Bomb", "res/effects/bomb.effect"},
      {AssetLoader::GetSpriteAtlasPath, "common", "res/spriteatlases/common.spriteatlas"},
      {AssetLoader::GetMaterialAtlasPath, "Gray", "res/materials/gray.material"},
      // The kind is the extension, not text somewhere in the name.
      {AssetLoader::GetUIPath, "Quiz.uiold", "res/ui/quiz.uiold.ui"},
      {AssetLoader::GetModelPath, "res/models.old/Bullet", "res/models/res/models.old/bullet.model"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.op(c.in), c.out) << c.in;
    // A finished path must come through unchanged, so callers may hand over a short name or a
    // path. That holds for the odd last row too: res/models.old/ is not the folder res/models/, so
    // the folder is put in front once, and the second call finds it there.
    EXPECT_EQ(c.op(c.op(c.in)), c.out) << c.in << " twice";
  }
}

// Both copies of one package exist; the lists decide which one is read.
struct CopyCase {
  // Becomes part of the test's name in gtest, so it has to be unique and made of letters and
  // digits.
  const char* name;
  int builtinVersion;  // -1: not in the packaged list
  int remoteVersion;   // -1: not in the remote list
  const char* expect;  // "packaged", "downloaded" or "" (no loader)
};

// LoadingTest is already a gtest fixture, so the parameter comes in through the interface class;
// TestWithParam would bring a second Test base.
class CopyChoice : public LoadingTest, public ::testing::WithParamInterface<CopyCase> {};

// The two files differ only in their text, so the text that reaches the cache tells which one was
// read.
TEST_P(CopyChoice, ReadsTheNewerCopy) {
  const CopyCase& c = GetParam();
  const std::string path = "res/ui/loginpanel.ui";
  WriteTextPackage(packaged / path, {{"LoginPanel", "packaged"}});
  WriteTextPackage(persistent / path, {{"LoginPanel", "downloaded"}});
  // An unrelated entry keeps both lists filled, so the last case tests a path missing from the
  // lists and not two empty lists.
  std::vector<XmlResourceList::Item> builtin{Item("res/ui/other.ui", 1)}, remote{Item("res/ui/other.ui", 1)};
  // Listed in mixed case while the package is asked for in lower case: the lookup ignores case.
  if (c.builtinVersion >= 0) builtin.push_back(Item("res/ui/LoginPanel.ui", c.builtinVersion));
  if (c.remoteVersion >= 0) remote.push_back(Item(path, c.remoteVersion));
  WriteList(packaged / "res/fileinfo.xml", builtin);
  AssetLoader::Init();
  SetRemote(remote);

  // The item handed over has version 1 in every case, so the choice can only come from the two
  // lists.
  Run(AssetLoader::PreLoadUIAsset({{path, Item(path, 1)}}));
  EXPECT_EQ(TextOf(AssetLoader::GetUIAsset(path)), c.expect);
  // The file path check names the same copy, and refuses what neither list holds.
  const std::string file = AssetLoader::CheckResourcesPath(path);
  // With the path in neither list the two calls part ways: the preload above has read the
  // downloaded file, but this check gives no file name and logs why.
  if (c.builtinVersion < 0 && c.remoteVersion < 0) {
    EXPECT_EQ(file, "");
    EXPECT_TRUE(Logged("Resource not in ResourceList: " + path));
  } else {
    EXPECT_EQ(file, ((std::string(c.expect) == "packaged" ? packaged : persistent) / path).string());
  }
}

// The downloaded copy is taken when its version is higher or when the packaged list lacks the
// path. A tie goes to the packaged copy: 3 against 4 reads the download, 3 against 3 does not.
const CopyCase kCopyCases[] = {
    {"SameVersionReadsPackaged", 3, 3, "packaged"},
    {"PackagedNewerReadsPackaged", 4, 3, "packaged"},
    {"RemoteNewerReadsDownloaded", 3, 4, "downloaded"},
    {"OnlyRemoteKnowsItReadsDownloaded", -1, 1, "downloaded"},
    {"OnlyPackagedKnowsItReadsPackaged", 1, -1, "packaged"},
    {"NeitherListKnowsItReadsDownloaded", -1, -1, "downloaded"},
};
INSTANTIATE_TEST_SUITE_P(Loading, CopyChoice, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingTest, NoRemoteListOrUnsafePathGivesNoLoader) {
  // No remote list has been set yet, so even a plain relative path gets no loader.
  EXPECT_EQ(AssetLoader::SmartCreateKwel("res/ui/a.ui"), nullptr);
  // The two outside paths are listed as well, so it is the path itself that gets them refused.
  SetRemote({Item("res/ui/a.ui", 1), Item("../outside.ui", 1), Item("/etc/passwd", 1)});
  // This test writes no such package: the list entry is enough to get a loader, before the file is
  // opened.
  EXPECT_NE(AssetLoader::SmartCreateKwel("res/ui/a.ui"), nullptr);
  EXPECT_EQ(AssetLoader::SmartCreateKwel("../outside.ui"), nullptr);
  EXPECT_EQ(AssetLoader::SmartCreateKwel("/etc/passwd"), nullptr);
  EXPECT_TRUE(Logged("Resource path refused: ../outside.ui"));
  // A deleted or unsafe item has no file.
  SetRemote({Item("res/ui/gone.ui", 1, 100, true), Item("../outside.ui", 1)});
  // The fourth argument of Item marks the entry as deleted, and it then has no file although it is
  // listed.
  EXPECT_EQ(AssetLoader::CheckResourcesPath("res/ui/gone.ui"), "");
  EXPECT_EQ(AssetLoader::CheckResourcesPath("../outside.ui"), "");
}

// The content updater's fields without its start-up run.
class BareUpdater : public AssetUpdater {
 protected:
  // Empty, so stepping frames starts no update and needLoadSize keeps the value a test gives it.
  void Start() override {}
};

TEST_F(LoadingTest, UIPreloadCachesFirstAssetsInOrderAndCompletesTheBar) {
  // Two assets in one package: the cache is to hand out the first.
  WriteTextPackage(packaged / "res/ui/a.ui", {{"A", "first"}, {"A2", "second"}});
  WriteTextPackage(packaged / "res/spriteatlases/common.spriteatlas", {{"common", "atlas"}});
  WriteList(packaged / "res/fileinfo.xml", {Item("res/ui/a.ui", 1, 30), Item("res/spriteatlases/common.spriteatlas", 1, 70)});
  AssetLoader::Init();
  SetRemote({Item("res/ui/a.ui", 1, 30), Item("res/spriteatlases/common.spriteatlas", 1, 70),
             Item("res/ui/missing.ui", 1, 50)});
  std::vector<std::pair<float, int>> bar;
  AssetLoader::LoadingBar = [&](float f, int type) { bar.emplace_back(f, type); };
  // The bar's total is the content updater's.
  auto* updater = engine::Node::Create("Updater")->AddComponent<BareUpdater>();
  // 30 + 50 + 70, the missing package included.
  updater->needLoadSize = 150;

  Run(AssetLoader::PreLoadUIAsset({{"res/ui/a.ui", Item("res/ui/a.ui", 1, 30)},
                                   {"res/ui/missing.ui", Item("res/ui/missing.ui", 1, 50)},
                                   {"res/spriteatlases/common.spriteatlas",
                                    Item("res/spriteatlases/common.spriteatlas", 1, 70)}}));
  EXPECT_EQ(TextOf(AssetLoader::GetUIAsset("res/ui/a.ui")), "first");
  EXPECT_EQ(TextOf(AssetLoader::GetUIAsset(AssetLoader::GetSpriteAtlasPath("common"))), "atlas");
  EXPECT_EQ(AssetLoader::GetUIAsset("res/ui/missing.ui"), nullptr);
  EXPECT_TRUE(Logged("missing.ui"));
  // Only what was loaded counts, 30 + 70; the 50 of the missing package are left out.
  EXPECT_FLOAT_EQ(AssetLoader::currentLoadSize, 100);
  ASSERT_FALSE(bar.empty());
  // 100 of 150 would leave the bar at two thirds, so the preload ends with a call that fills it,
  // with type 1 where the running progress of ShowProgress passes 0.
  EXPECT_EQ(bar.back(), std::make_pair(1.0f, 1));
  for (const auto& [f, type] : bar) EXPECT_LE(f, 1.0f);
  // UI packages are cached apart from effects and models, whose cache stays empty here.
  EXPECT_TRUE(AssetLoader::CacheAssets.empty());
}

// Frames until `done`, giving a loopback peer real time.
template <class F>
bool StepUntil(engine::Engine& e, F done) {
  // At most 2000 frames with a pause of 1 ms or more after each, so a peer that does not answer
  // makes the test fail instead of hanging. The condition is asked once more at the end, so one
  // met in the very last frame still counts.
  for (int i = 0; i < 2000 && !done(); ++i) {
    e.StepFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The packaged list is read when the loader starts: from the file, from an address through a
// loader, and what is logged when neither gives one.
TEST_F(LoadingTest, PackagedListIsReadWhenTheLoaderStarts) {
  WriteList(packaged / "res/fileinfo.xml", {Item("res/ui/a.ui", 3)});
  AssetLoader::Init();
  EXPECT_EQ(AssetLoader::BuiltinResourceList, nullptr) << "read at the start, not at the wake";
  // The first frame starts the loader, and its start reads the list.
  e.StepFrames(1);
  ASSERT_NE(AssetLoader::BuiltinResourceList, nullptr);
  ASSERT_NE(AssetLoader::BuiltinResourceList->GetItem("res/ui/a.ui"), nullptr);
  EXPECT_EQ(AssetLoader::BuiltinResourceList->GetItem("res/ui/a.ui")->Version, 3);
  EXPECT_TRUE(Logged((packaged / "res/fileinfo.xml").string()));
}

TEST_F(LoadingTest, PackagedListMissingIsLoggedAndLeavesAnEmptyList) {
  fs::remove_all(packaged / "res");
  AssetLoader::Init();
  e.StepFrames(1);
  // An empty list and not a null one, so later lookups simply find nothing.
  ASSERT_NE(AssetLoader::BuiltinResourceList, nullptr);
  EXPECT_EQ(AssetLoader::BuiltinResourceList->GetCount(), 0);
  EXPECT_TRUE(Logged((packaged / "res/fileinfo.xml").string() + " NOT FOUND"));
}

TEST_F(LoadingTest, PackagedListAtAnAddressIsFetchedAndAFailedFetchIsLogged) {
  testsupport::HttpServer server;
  XmlResourceList packedList;
  packedList.AddToItems(Item("res/ui/a.ui", 5));
  const std::string body = packedList.ToXml();
  server.Get("/packed/res/fileinfo.xml",
             [&](const testsupport::Request&, testsupport::Reply& res) { res.Set(body, "text/xml"); });
  server.Start();

  // The same setting takes a folder or an address; with an address the list arrives some frames
  // later.
  engine::platform::SetPackagedDataPath(server.Url("/packed"));
  AssetLoader::Init();
  e.StepFrames(1);
  // The list exists at once, empty until the fetch ends; nothing waits for it.
  ASSERT_NE(AssetLoader::BuiltinResourceList, nullptr);
  // A second owner of the same object: the fetch has to fill the list already handed out, not put
  // a new one in its place.
  auto list = AssetLoader::BuiltinResourceList;
  ASSERT_TRUE(StepUntil(e, [&] { return list->GetCount() > 0; }));
  ASSERT_NE(list->GetItem("res/ui/a.ui"), nullptr);
  EXPECT_EQ(list->GetItem("res/ui/a.ui")->Version, 5);
  // A package of the packed folder is read from that address too.
  SetRemote({Item("res/ui/a.ui", 5)});
  // Both lists have version 5, so the packaged copy is chosen, and its place is now the address
  // plus the path.
  KwelPtr loader = AssetLoader::SmartCreateKwel("res/ui/a.ui");
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->Url(), server.Url("/packed/res/ui/a.ui"));
  // Only the address was wanted, so the loader is let go without waiting for an answer.
  loader->Dispose();

  // Another start against an address with no list: the loader's error is logged, the list empty.
  engine::Destroy(AssetLoader::Instance->GetNode());
  // The node goes in this frame, but the static Instance and list do not go with it; they are
  // reset by hand before Init builds a new loader.
  e.StepFrames(1);
  AssetLoader::Instance = nullptr;
  AssetLoader::BuiltinResourceList.reset();
  // Lines logged in the first half must not satisfy the search for 404.
  logs.clear();
  engine::platform::SetPackagedDataPath(server.Url("/nothing"));
  AssetLoader::Init();
  e.StepFrames(1);
  ASSERT_TRUE(StepUntil(e, [&] { return Logged("404"); }));
  EXPECT_EQ(AssetLoader::BuiltinResourceList->GetCount(), 0);
  // The path is a global setting, so it goes back to the fixture's folder.
  engine::platform::SetPackagedDataPath(packaged);
}

// The UI preload's bar moves against the content updater's total while a package loads; with no
// updater there is no total and the bar stays where it is.
TEST_F(LoadingTest, UIProgressUsesTheUpdatersTotal) {
  testsupport::HttpServer server;
  server.Get("/slow", [](const testsupport::Request&, testsupport::Reply& res) {
    // Holds the answer back so that frames pass before anything has arrived, which gives the first
    // bar value of 0.1.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.Set("x", "text/plain");
  });
  server.Start();
  AssetLoader::Init();
  std::vector<std::pair<float, int>> bar;
  AssetLoader::LoadingBar = [&](float f, int type) { bar.emplace_back(f, type); };
  // What counts as loaded before this package; it is the 20 in the sum below.
  AssetLoader::currentLoadSize = 20;

  Run(AssetLoader::ShowProgress(engine::content::Loader::Fetch(server.Url("/slow")), 40));
  EXPECT_TRUE(bar.empty()) << "no content updater, no total";

  auto* updater = engine::Node::Create("Updater")->AddComponent<BareUpdater>();
  updater->needLoadSize = 200;
  Run(AssetLoader::ShowProgress(engine::content::Loader::Fetch(server.Url("/slow")), 40));
  ASSERT_FALSE(bar.empty());
  // (progress x 40 + 20) / 200: from 0.1 while nothing has arrived, at most 0.3.
  EXPECT_FLOAT_EQ(bar.front().first, 0.1f);
  for (const auto& [f, type] : bar) {
    EXPECT_GE(f, 0.1f);
    EXPECT_LE(f, 0.3f);
    EXPECT_EQ(type, 0);
  }
}

TEST_F(LoadingTest, ParallelPreloadsFillTheCachesAndSkipDeletedItems) {
  WriteTextPackage(persistent / "res/effects/bomb.effect", {{"Bomb", "boom"}, {"Spark", "x"}});
  WriteTextPackage(persistent / "res/models/monster.model", {{"Monster", "m"}});
  // The file is really there, so only the deleted mark in the remote list keeps it out of the
  // cache.
  WriteTextPackage(persistent / "res/models/old.model", {{"Old", "o"}});
  AssetLoader::Init();
  SetRemote({Item("res/effects/bomb.effect", 2), Item("res/models/monster.model", 2),
             Item("res/models/old.model", 2, 100, true), Item("res/models/ghost.model", 2)});
  Run(AssetLoader::LoadEffects());
  EXPECT_EQ(TextOf(AssetLoader::GetEffectAsset("res/effects/bomb.effect")), "boom");
  // An effect can be had from the effects cache and from the general one.
  EXPECT_EQ(TextOf(AssetLoader::GetBundle(AssetLoader::GetEffectPath("Bomb"))), "boom");
  Run(AssetLoader::LoadModels());
  EXPECT_EQ(TextOf(AssetLoader::GetBundle(AssetLoader::GetModelPath("Monster"))), "m");
  EXPECT_EQ(AssetLoader::GetBundle("res/models/old.model"), nullptr);
  // A listed package that is not on disk: logged, not cached, the preload still ends.
  EXPECT_EQ(AssetLoader::GetBundle("res/models/ghost.model"), nullptr);
  EXPECT_TRUE(Logged("ghost.model"));
  EXPECT_EQ(AssetLoader::EffectsCacheAssets.size(), 1u);
  // The effect and the monster. Neither the deleted model nor the missing one left an entry, not
  // even a null one.
  EXPECT_EQ(AssetLoader::CacheAssets.size(), 2u);
}

TEST_F(LoadingTest, NoEffectsInTheListEndsAtOnce) {
  AssetLoader::Init();
  SetRemote({Item("res/ui/a.ui", 1)});
  // With no effect listed there is nothing to wait for, and the preload must still come to its
  // end.
  Run(AssetLoader::LoadEffects());
  EXPECT_TRUE(AssetLoader::EffectsCacheAssets.empty());
}

TEST_F(LoadingTest, UnloadedPackageKeepsTakenAssetsUsable) {
  engine::content::PackageWriter w;
  w.AddTemplate("Bullet", {{"name", "Bullet"}, {"children", {{{"name", "Body"}}}}});
  ASSERT_TRUE(w.Save(persistent / "res/models/bullet.model"));
  AssetLoader::Init();
  SetRemote({Item("res/models/bullet.model", 1)});
  Run(AssetLoader::LoadModels());
  AssetPtr taken = AssetLoader::GetBundle("res/models/bullet.model");
  ASSERT_NE(taken, nullptr);
  // The second path was never loaded; asking to unload it must do no harm.
  AssetLoader::UnloadCaches({"res/models/bullet.model", "res/models/never.model"});
  EXPECT_EQ(AssetLoader::GetBundle("res/models/bullet.model"), nullptr);
  // The asset taken earlier keeps its own share of the data, so the template can still be made and
  // copied, child included, after the cache entry is gone.
  auto tmpl = taken->As<engine::Node>();
  ASSERT_NE(tmpl, nullptr);
  engine::Node* copy = engine::Instantiate(*tmpl);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Find("Body"), nullptr);
}

TEST_F(LoadingTest, SoundPackagesAreNamedAfterTheirFileAndOutliveTheirPackage) {
  for (const char* p : {"res/sounds/button.sound", "res/other/deep/victory.sound"}) {
    engine::content::PackageWriter w;
    // Both clips have the same name inside their packages, so the keys button and victory can only
    // come from the file names, without folder or extension.
    w.AddAudioClip("clip", TinyWav(), "wav");
    ASSERT_TRUE(w.Save(persistent / p));
  }
  AssetLoader::Init();
  SetRemote({Item("res/sounds/button.sound", 1), Item("res/other/deep/victory.sound", 1),
             Item("res/sounds/gone.sound", 1, 10, true)});
  std::vector<std::string> paths;
  // Picks the sound entries wherever they lie: victory.sound is outside res/sounds.
  for (const auto& i : AssetLoader::RemoteResourceList->FindItem("sound")) paths.push_back(i.Path);
  Run(AssetLoader::PreloadAssets(true, false, paths));
  auto clips = AssetLoader::GetAudioClip();
  // The deleted gone.sound adds no clip. The size is checked first because looking a name up with
  // [] adds it when it is missing.
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_NE(clips["button"], nullptr);
  EXPECT_NE(clips["victory"], nullptr);
  EXPECT_EQ(AssetLoader::GetBundle("res/sounds/button.sound"), nullptr);  // package not kept
}

TEST_F(LoadingTest, RemoteListOverLoopbackAndItsLoss) {
  testsupport::HttpServer server;
  XmlResourceList served;
  served.AddToItems(Item("res/ui/a.ui", 7));
  const std::string body = served.ToXml();
  server.Get("/gameres/android/res/fileinfo.xml",
                      [&](const testsupport::Request&, testsupport::Reply& res) { res.Set(body, "text/xml"); });
  server.Start();
  // Ends in a slash, as the list's own path, res/fileinfo.xml, is put right behind it.
  RuntimeSetting::RemoteResourceUri = server.Url("/gameres/android/");
  AssetLoader::Init();
  Run(AssetLoader::DownLoadRemoteResourceList());
  ASSERT_NE(AssetLoader::RemoteResourceList, nullptr);
  ASSERT_NE(AssetLoader::RemoteResourceList->GetItem("res/ui/A.ui"), nullptr);
  EXPECT_EQ(AssetLoader::RemoteResourceList->GetItem("res/ui/a.ui")->Version, 7);

  // From here on nothing listens at that address, so the next download fails to connect.
  server.Stop();
  Run(AssetLoader::DownLoadRemoteResourceList());
  EXPECT_TRUE(Logged("服务器连接已断开"));
  EXPECT_EQ(AssetLoader::RemoteResourceList->GetCount(), 1);  // the earlier list stays
  // Another global setting, cleared so that later tests do not ask the stopped server.
  RuntimeSetting::RemoteResourceUri.clear();
}

// A pool's factory component, as the battle's factories are.
class BulletFactory : public engine::Component {};

TEST_F(LoadingTest, PoolBuildersUseTheCachedTemplates) {
  engine::content::PackageWriter w;
  w.AddTemplate("Bullet", {{"name", "Bullet"}});
  ASSERT_TRUE(w.Save(persistent / "res/models/bullet.model"));
  AssetLoader::Init();
  SetRemote({Item("res/models/bullet.model", 1)});
  Run(AssetLoader::LoadModels());

  BulletFactory* f = Global::AddModelObjectPool<BulletFactory>("Bullet", 3, 2);
  ASSERT_NE(f, nullptr);
  // The pool gets a node of its own, named after the factory type, which carries the factory and
  // the pool component side by side.
  EXPECT_EQ(f->GetNode()->Name(), "BulletFactory");
  auto* pool = f->GetComponent<Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool>();
  ASSERT_NE(pool, nullptr);
  // The last argument of the builder is the number of copies made ahead, so 2 are idle before
  // anything is taken.
  EXPECT_EQ(pool->IdleCount(), 2);
  auto h = pool->Take();
  // Take gives a handle with the node inside, so both are checked. A pool without a template, as
  // below, still gives a handle, but an empty one.
  ASSERT_TRUE(h && h->Get());
  EXPECT_EQ(h->Get()->Name(), "Bullet");
  EXPECT_EQ(h->Get()->Parent(), f->GetNode());

  // No such effect or UI row: the pool exists, logs, and hands out nothing.
  auto* fx = Global::AddEffectObjectPool<BulletFactory>("Nothing", 2, 1);
  auto* fxPool = fx->GetComponent<Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool>();
  EXPECT_FALSE(fxPool->Take()->Get());
  // The log shows the full path: Nothing has been through GetEffectPath.
  EXPECT_TRUE(Logged("object pool: no template res/effects/nothing.effect"));
  // Nothing is made ahead here, so the missing template first matters when one is taken.
  auto* ui = Global::AddUIObjectPool<BulletFactory>("Item", 2, 0);
  EXPECT_FALSE(ui->GetComponent<Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool>()->Take()->Get());
}

engine::Routine Failing() {
  // Waits a frame first, so the exception comes when the engine resumes the routine and not while
  // the join is starting it.
  co_await engine::NextFrame{};
  throw std::runtime_error("bad package");
}

// Adds one after the given number of frames, so the total tells how many routines reached their
// end. The counter must outlive the routine.
engine::Routine Counting(int* n, int frames) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  ++*n;
}

engine::Routine JoinAll(int* n) {
  // The join is given the loader's component, so Init has to have set Instance before.
  CoroutineJoin join(AssetLoader::Instance);
  // The other two are over after one frame and this one after three, so a join that stops at the
  // first end or at the failure would come back too early.
  join.StartSubtask(Counting(n, 3));
  join.StartSubtask(Failing());
  join.StartSubtask(Counting(n, 1));
  co_await join.WaitForAll();
  *n += 100;
}

TEST_F(LoadingTest, JoinWaitsForEverySubtaskAndAFailingOneDoesNotHoldIt) {
  AssetLoader::Init();
  int n = 0;
  Run(JoinAll(&n));
  // 1 + 1 + 100: both counting routines and the step after the join. Without the wait for the
  // three-frame routine it would be 101.
  EXPECT_EQ(n, 102);
  EXPECT_TRUE(Logged("bad package"));
}

}  // namespace

TEST_F(LoadingTest, SavedListReadsBackAndAFailedSaveKeepsTheOldOne) {
  const fs::path file = persistent / "res/fileinfo.xml";
  WriteList(file, {Item("res/ui/a.ui", 3), Item("res/models/b.model", 1, 50, true)});
  XmlResourceList back;
  {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(back.ReadFromXml(text.str()));
  }
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetItem("RES/UI/A.UI")->Version, 3);
  // The deleted mark has to survive the round trip, or a deleted item would count as present once
  // the list is read again.
  EXPECT_TRUE(back.GetItem("res/models/b.model")->Deleted);
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "fileinfo.xml") << "a temporary file was left behind";

  // A folder where the file should go: the save fails, says so, and the folder stays.
  const fs::path blocked = persistent / "blocked";
  // A folder with something in it can neither be replaced by a file nor removed by a plain delete,
  // so the save has no way through.
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(back.Save(blocked.string()));
  EXPECT_TRUE(Logged("cannot write resource list"));
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
}

namespace {

// A model package of one template, preloaded into the cache as the model preload does.
class CachedCopies : public LoadingTest {
 protected:
  // The result refers to the entry inside the loader's cache, so it is good only until that entry
  // is unloaded. If the preload filled no entry, at throws and the test fails there.
  Cache& PreloadBullet() {
    engine::content::PackageWriter w;
    w.AddTemplate("Bullet", {{"name", "Bullet"}, {"children", {{{"name", "Body"}}}}});
    EXPECT_TRUE(w.Save(persistent / "res/models/bullet.model"));
    AssetLoader::Init();
    SetRemote({Item("res/models/bullet.model", 1)});
    Run(AssetLoader::LoadModels());
    return AssetLoader::CacheAssets.at("res/models/bullet.model");
  }
};

TEST_F(CachedCopies, KeptCopyOnceThenRememberedCopiesThatDestroyTogether) {
  Cache& cache = PreloadBullet();
  // The first call hands out the kept copy; later calls make new ones that are noted in goInUsed.
  engine::Node* kept = cache.GetGameObject();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Name(), "Bullet");
  EXPECT_EQ(kept->Parent(), nullptr);
  EXPECT_NE(kept->Find("Body"), nullptr);
  EXPECT_TRUE(cache.goInUsed.empty()) << "the kept copy is not one of the remembered ones";
  engine::Node* second = cache.GetGameObject();
  engine::Node* third = cache.GetGameObject();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, kept);
  EXPECT_NE(third, second);
  ASSERT_EQ(cache.goInUsed.size(), 2u);

  // A Ref turns false once its node is destroyed, so it can be asked afterwards, which a plain
  // pointer cannot.
  engine::Ref<engine::Node> keptRef = kept, secondRef = second, thirdRef = third;
  engine::Destroy(third);  // one already gone by other hands
  e.StepFrames(1);
  // The third node is already gone and must be passed over while the second is destroyed.
  cache.DestroyGameObjects();
  e.StepFrames(1);
  EXPECT_TRUE(cache.goInUsed.empty());
  EXPECT_FALSE(secondRef);
  EXPECT_FALSE(thirdRef);
  EXPECT_TRUE(keptRef) << "the kept copy belongs to whoever took it";
  // Handing out goes on with remembered copies.
  EXPECT_NE(cache.GetGameObject(), nullptr);
  // The kept copy is not made again: after the clean-up the very next call gives a remembered one.
  EXPECT_EQ(cache.goInUsed.size(), 1u);
}

TEST_F(CachedCopies, NoTemplateNoCopy) {
  Cache empty;
  EXPECT_EQ(empty.GetGameObject(), nullptr);
  // The main asset is text and not a node template: the package is cached all the same, but no
  // copy can be made from it.
  WriteTextPackage(persistent / "res/effects/text.effect", {{"T", "not a template"}});
  AssetLoader::Init();
  SetRemote({Item("res/effects/text.effect", 1)});
  Run(AssetLoader::LoadEffects());
  Cache& text = AssetLoader::CacheAssets.at("res/effects/text.effect");
  EXPECT_EQ(text.GetGameObject(), nullptr);
  // A call that made no copy must not note a null one.
  EXPECT_TRUE(text.goInUsed.empty());
  text.DestroyGameObjects();  // nothing to destroy
}

TEST_F(CachedCopies, UnloadDropsTheEntryAndTheUIPackageButNotWhatWasTaken) {
  Cache& cache = PreloadBullet();
  // Held as a Ref, so the check at the end can tell whether the node is still alive.
  engine::Ref<engine::Node> copy = cache.GetGameObject();
  // The same asset under a UI key gives the unload something to drop in each of the two caches.
  AssetLoader::UICacheAssets["res/ui/scratchpanel.ui"] = AssetLoader::CacheAssets.at("res/models/bullet.model").MainAsset;
  // The path's case does not matter, and a path that is not cached is passed over.
  AssetLoader::UnloadCaches({"res/models/BULLET.model", "res/ui/scratchpanel.ui", "res/ui/never.ui"});
  e.StepFrames(1);
  EXPECT_EQ(AssetLoader::CacheAssets.count("res/models/bullet.model"), 0u);
  EXPECT_EQ(AssetLoader::GetUIAsset("res/ui/scratchpanel.ui"), nullptr);
  EXPECT_TRUE(copy) << "a copy handed out outlives its cache entry";
}

TEST_F(LoadingTest, PreloadResourcesReadsEachPackagedPathOnce) {
  engine::content::PackageWriter w;
  w.AddTemplate("Gray", {{"name", "Gray"}});
  ASSERT_TRUE(w.Save(packaged / "res/materials/gray.material"));
  WriteTextPackage(packaged / "res/bins/note.pkg", {{"note", "hello"}});
  std::ofstream(packaged / "res/plain.txt") << "no package";
  WriteTextPackage(persistent / "res/bins/downloaded.pkg", {{"d", "only downloaded"}});

  // Reads at once: the test neither starts the loader nor steps a frame. The material is asked for
  // twice but yields one entry.
  auto loaded = AssetLoader::PreloadResources({"res/materials/gray.material", "res/bins/note.pkg",
                                               "res/materials/gray.material", "res/missing.pkg", "res/plain.txt",
                                               "res/bins/downloaded.pkg", "../outside.pkg"});
  // The four paths that fail have no entry at all, not a null one; the log checked below names
  // each of them.
  ASSERT_EQ(loaded.size(), 2u);
  ASSERT_NE(loaded["res/materials/gray.material"], nullptr);
  EXPECT_NE(loaded["res/materials/gray.material"]->As<engine::Node>(), nullptr);
  EXPECT_EQ(TextOf(loaded["res/bins/note.pkg"]), "hello");
  EXPECT_TRUE(Logged("res/missing.pkg"));
  EXPECT_TRUE(Logged("res/plain.txt"));
  EXPECT_TRUE(Logged("res/bins/downloaded.pkg")) << "only the packaged folder is read";
  EXPECT_TRUE(Logged("Resource path refused: ../outside.pkg"));
  EXPECT_TRUE(AssetLoader::PreloadResources({}).empty());
}

TEST_F(LoadingTest, FrontItemSizeIsTheNewerOfTheSavedAndPackagedEntries) {
  struct Case {
    // The sizes tell the lists apart: 20 is the saved entry, 10 the packaged one, and -1 means
    // that neither has the path.
    int localVersion, builtinVersion;  // -1: not in that list
    int expect;
  } cases[] = {
      {2, 1, 20},   // the saved copy is newer
      {1, 2, 10},   // the packaged one is
      {3, 3, 10},   // a tie: packaged, as when a copy is chosen
      {-1, 4, 10},  // only packaged
      {5, -1, 20},  // only saved
      {-1, -1, -1},
  };
  AssetLoader::Init();
  // Lets the loader do its own read of the packaged list first; the loop then puts a fresh list in
  // its place for each case.
  e.StepFrames(1);
  for (const auto& c : cases) {
    AssetUpdater::LocalList.Clear();
    AssetLoader::BuiltinResourceList = std::make_shared<XmlResourceList>();
    if (c.localVersion >= 0) AssetUpdater::LocalList.AddToItems(Item("res/ui/a.ui", c.localVersion, 20));
    if (c.builtinVersion >= 0) AssetLoader::BuiltinResourceList->AddToItems(Item("res/ui/A.ui", c.builtinVersion, 10));
    // The versions decide, but the size is what comes back: 2 against 1 gives 20, 1 against 2
    // gives 10.
    EXPECT_EQ(AssetLoader::GetXmlResourceFrontAssetItem("res/ui/a.ui"), c.expect)
        << c.localVersion << " / " << c.builtinVersion;
  }
  // The list is static and outlives the test, so it is left empty.
  AssetUpdater::LocalList.Clear();
}

}  // namespace
