// The content updater's download walk on its own, against a peer that resets the connection.
#include <gtest/gtest.h>

#include "framework/core/runtime_setting.h"
#include "framework/startup/asset_updater.h"
#include "support/loading_fixture.h"
#include "support/loopback_server.h"

namespace {

// The updater's fields and routines without its start-up run.
class BareUpdater : public AssetUpdater {
 protected:
  void Start() override {}
};

class UpdaterWalk : public LoadingTest {
 protected:
  void TearDown() override {
    Global::IsConnect = true;
    RuntimeSetting::RemoteResourceUri.clear();
    AssetUpdater::ResetForTests();
    LoadingTest::TearDown();
  }
};

// The peer resets every connection, so the request ends with the reset as its error: that is a
// failed download, and both of its lines are the game's own (written only with the log switch).
TEST_F(UpdaterWalk, ResetSeenAfterTheRequestEndedIsAFailedDownload) {
  for (bool showLog : {true, false}) {
    SCOPED_TRACE(showLog ? "log on" : "log off");
    testsupport::ResettingServer resetting;
    RuntimeSetting::RemoteResourceUri = resetting.Url("/gameres/android/");
    Global::IsConnect = true;
    AssetLoader::Init();
    SetRemote({Item("res/models/monster.model", 2)});
    auto* updater = engine::Node::Create("Updater")->AddComponent<BareUpdater>();
    updater->localRLPath = (persistent / "res/fileinfo.xml").string();
    logs.clear();
    Global::IsShowLog = showLog;

    Run(updater->DownLoadResource());
    const std::string source = resetting.Url("/gameres/android/res/models/monster.model");
    EXPECT_FALSE(Global::IsConnect);
    EXPECT_EQ(Logged("Download file failed:" + source), showLog);
    EXPECT_EQ(Logged("服务器连接已断开"), showLog);
    EXPECT_FALSE(fs::exists(persistent / "res/models/monster.model"));
    EXPECT_FALSE(fs::exists(persistent / "res/fileinfo.xml")) << "nothing recorded, no list saved";
    engine::Destroy(updater->GetNode());
  }
}

}  // namespace
