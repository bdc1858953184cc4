// The first start through the real start scene: version check, content update, login hook.
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/popups/loading_panel.h"
#include "framework/startup/detection_version.h"
#include "framework/startup/update_tips_panel.h"
#include "support/update_fixture.h"

namespace {

using updatetest::ContentUpdate;
using updatetest::ReadFile;

// Adds to the content-update fixture the real start scene and a recorder for addresses. Whatever
// the program asks the platform to open lands in `opened`, and the opener answers true, so a test
// can check both what was opened and that nothing was.
class FirstStart : public ContentUpdate {
 public:
  void SetUp() override {
    // Set ahead of the base SetUp, so the flag is already in place while that runs.
    realScenes = true;
    ContentUpdate::SetUp();
    engine::platform::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    ContentUpdate::TearDown();
    // The opener captures this fixture, so it must not stay installed once the fixture is gone.
    engine::platform::SetUrlOpener(nullptr);
  }
  std::vector<std::string> opened;
};

TEST_F(FirstStart, ReachesTheLoginScreenFromAnEmptyFolderAndAReturnShowsNoBar) {
  StartClient();
  // The first start of the process shows the loading bar.
  ASSERT_TRUE(RunUntil([] { return LoadingPanel::Instance != nullptr; }, 5));
  RunFor(0.1);
  ASSERT_NE(LoadingPanel::Instance->sliderBar, nullptr);
  EXPECT_TRUE(LoadingPanel::Instance->sliderBar->GetNode()->ActiveSelf());
  // Still false while the bar shows. Once the update has set it, the same scene comes up without
  // the bar, as the second half of this test checks.
  EXPECT_FALSE(PlayerSystem::IsLoadAssetBundles);
  ASSERT_TRUE(RunUntil([this] { return loginShown > 0; }));
  EXPECT_EQ(loginShown, 1);
  EXPECT_TRUE(Logged("开始版本检测!"));
  EXPECT_TRUE(Logged("版本无更新!"));
  // The check and its hidden prompt are gone; the updater took over.
  EXPECT_EQ(SceneRoot()->FindChild("UpdatePanel"), nullptr);
  EXPECT_EQ(SceneRoot()->GetComponent<DetectionVersion>(), nullptr);
  EXPECT_NE(SceneRoot()->GetComponent<AssetUpdater>(), nullptr);
  // The server offers the same content as the package, so even an empty folder needs no download.
  EXPECT_TRUE(Downloads().empty());
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(PlayerSystem::IsLoadAssetBundles);

  // A log-out returns to the start scene: the flag the update set hides the bar, and nothing of
  // the update runs again.
  const int fetchesBefore = ListFetches();
  // The login type picks the branch the start scene takes, so it is set before the scene loads.
  Global::LoginType = Define::LoginType::BackToLogin;
  engine->Scenes().Load(Define::Scene::Login);
  RunFor(2);
  ASSERT_NE(LoadingPanel::Instance, nullptr);
  ASSERT_NE(LoadingPanel::Instance->sliderBar, nullptr);
  EXPECT_FALSE(LoadingPanel::Instance->sliderBar->GetNode()->ActiveSelf());
  EXPECT_EQ(loginShown, 2);
  EXPECT_EQ(SceneRoot()->GetComponent<DetectionVersion>(), nullptr);
  EXPECT_EQ(SceneRoot()->GetComponent<AssetUpdater>(), nullptr);
  EXPECT_EQ(ListFetches(), fetchesBefore);
  EXPECT_TRUE(PlayerSystem::IsLoadAssetBundles);
}

// Only a higher server version prompts. 0.9.9 differs from the client's version but is lower, so
// the check passes, its panel is removed and the content update runs to its end.
TEST_F(FirstStart, OlderServerVersionStillUpdatesTheContent) {
  SetFaults([](auto& o) { o.version = "0.9.9"; });
  StartClient();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(SceneRoot()->FindChild("UpdatePanel"), nullptr);
}

TEST_F(FirstStart, NewerVersionShowsThePromptAndStops) {
  SetFaults([](auto& o) {
    o.version = "1.1.0";
    o.downloadUrl = "https://example.invalid/ramparts.apk";
  });
  StartClient();
  ASSERT_TRUE(RunUntil([this] { return Logged("有版本更新,请下载!"); }, 20));
  // Two more seconds outlast the updater's first wait of one second, so an updater started by
  // mistake would show up below as a list fetch.
  RunFor(2);
  engine::Node* panel = SceneRoot()->FindChild("UpdatePanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->ActiveInHierarchy());
  auto* tips = panel->GetComponent<UpdateTipsPanel>();
  ASSERT_NE(tips, nullptr);
  ASSERT_NE(tips->message, nullptr);
  EXPECT_EQ(tips->message->GetText(), "有版本更新,请下载!");
  // Nothing of the scene covers it: the button's own red shows at its centre.
  const std::uint32_t red = PixelAt(panel->FindChild("OkButton"));
  // The top byte is red and must be strong; the next byte down must be weak. 0xC02010FF gives 0xC0
  // and 0x20 and passes, a white cover (0xFFFFFFFF) fails the second test and a black one the
  // first.
  EXPECT_GT(red >> 24, 0x90u) << std::hex << red;
  EXPECT_LT((red >> 16) & 0xff, 0x60u) << std::hex << red;
  EXPECT_EQ(SceneRoot()->GetComponent<AssetUpdater>(), nullptr);
  EXPECT_EQ(ListFetches(), 0);
  EXPECT_EQ(loginShown, 0);
  EXPECT_TRUE(PersistentFiles().empty());
  EXPECT_FALSE(fs::exists(persistent / "res/fileinfo.xml"));

  // The button opens the download address, as often as pressed.
  Tap(panel->FindChild("OkButton"));
  RunFor(1);
  // A second press shows that the first neither closed the prompt nor disabled its button.
  Tap(panel->FindChild("OkButton"));
  RunFor(1);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/ramparts.apk",
                                              "https://example.invalid/ramparts.apk"}));
}

// The two-part version 2.0 also counts as newer, so the prompt appears. The recording opener would
// accept the file address, so an empty `opened` means the address was turned down before reaching
// it.
TEST_F(FirstStart, PromptOpensOnlyWebAddresses) {
  SetFaults([](auto& o) {
    o.version = "2.0";
    o.downloadUrl = "file:///etc/passwd";
  });
  StartClient();
  ASSERT_TRUE(RunUntil([this] { return Logged("有版本更新,请下载!"); }, 20));
  engine::Node* panel = SceneRoot()->FindChild("UpdatePanel");
  ASSERT_NE(panel, nullptr);
  Tap(panel->FindChild("OkButton"));
  RunFor(1);
  EXPECT_TRUE(opened.empty());
}

TEST_F(FirstStart, ServerDownOrBrokenVersionFileStopsSilently) {
  struct Case {
    const char* name;
    std::function<void(FirstStart&)> arrange;
    const char* log;
  } cases[] = {
      {"refusing server", [](FirstStart& t) { t.SetFaults([](auto& o) { o.refuseAll = true; }); }, "解析错误!"},
      {"not a version file", [](FirstStart& t) { t.SetFaults([](auto& o) { o.refuseAll = false; o.version = "latest"; }); },
       "解析错误!"},
      {"server down", [](FirstStart& t) { t.http.Stop(); }, "Couldn't connect"},
  };
  // The order of the cases matters, since faults carry over from one to the next: the second lifts
  // the first one's refusal before sending a version that does not parse, and stopping the server
  // comes last because no later case could reach it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    StartClient();
    EXPECT_TRUE(RunUntil([&] { return Logged(c.log); }, 20));
    RunFor(2);
    EXPECT_EQ(loginShown, 0);
    EXPECT_EQ(SceneRoot()->GetComponent<AssetUpdater>(), nullptr);
    // The prompt is still in the scene but hidden, whereas a passed check removes it altogether.
    EXPECT_FALSE(SceneRoot()->FindChild("UpdatePanel")->ActiveSelf());
    EXPECT_TRUE(PersistentFiles().empty());
    EXPECT_FALSE(fs::exists(persistent / "res/fileinfo.xml"));
  }
}

}  // namespace
