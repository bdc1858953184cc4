// Renders the start scene with its loading bar and each popup headless, to PNG files under the
// build tree, for a look by eye; checks that each frame shows what a player needs.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "data/tables/global_config.h"
#include "engine/render/sdl_renderer.h"
#include "framework/popups/loading_panel.h"
#include "framework/popups/notice_panel.h"
#include "framework/startup/start_game.h"
#include "framework/popups/tip_panel.h"
#include "framework/popups/waiting_panel.h"
#include "support/framework_harness.h"

namespace {

using L = Define::UILayer;

class Screens : public fwtest::World {
 protected:
  std::unique_ptr<engine::render::Renderer> MakeRenderer() override {
    auto r = engine::render::SdlRenderer::CreateOffscreen(1280, 720);
    renderer = r.get();
    return r;
  }
  void SetUp() override {
    World::SetUp();
    const auto ref = std::filesystem::path(RAMPARTS_BINARY_DIR) / "content/out/res/bins/reference.bytes";
    std::ifstream in(ref, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    GlobalConfig::InitBin();
    haveTexts = !bytes.empty() && GlobalConfig::AnalyzeBin(bytes);
    dir = std::filesystem::path(RAMPARTS_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    RegisterScenes(e);
    Hooks::AttachVersionCheck = nullptr;  // the start scene as a first start leaves it
    e.Scenes().Load(Define::Scene::Login);
    Frames(2);
  }
  void TearDown() override {
    GlobalConfig::InitBin();
    World::TearDown();
  }
  void Shot(const char* name) {
    Frames(1);
    const auto path = dir / name;
    ASSERT_TRUE(ui->SaveScreenshot(path.string())) << path;
    EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
  }
  engine::render::Renderer* renderer = nullptr;
  std::filesystem::path dir;
  bool haveTexts = false;
};

TEST_F(Screens, StartSceneWithTheLoadingBar) {
  ASSERT_NE(LoadingPanel::Instance, nullptr);
  LoadingPanel::Instance->SetSliderBar(0.456f, 0);
  EXPECT_EQ(LoadingPanel::Instance->percent->GetText(), "45%");
  Shot("framework_start_loading.png");
}

TEST_F(Screens, AnEmptyBarShowsNoFill) {
  LoadingPanel::Instance->SetSliderBar(0, 0);
  Shot("framework_start_empty.png");
  // The left end of the bar's inside, in screen pixels (y down): the bar's dark background.
  const std::uint32_t inside = renderer->ReadPixel(194, 630);
  const std::uint32_t background = renderer->ReadPixel(640, 630);
  EXPECT_EQ(inside, background);
}

TEST_F(Screens, Toast) {
  ASSERT_TRUE(haveTexts) << "reference data missing; build the content target";
  LoadingPanel::Instance->SetSliderBar(0.8f, 0);
  auto* tip = UIManager::ShowPanel<TipPanel>(L::Top, {Global::LanguageText(55)});
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->text->GetText().empty());
  Frames(20);
  Shot("framework_tip.png");
}

TEST_F(Screens, QuitConfirmation) {
  ASSERT_TRUE(haveTexts) << "reference data missing; build the content target";
  auto* p = UIManager::ShowPanel<NoticePanel>(L::Top);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->confirm->GetText(), "确定");
  EXPECT_EQ(p->cancel->GetText(), "取消");
  Shot("framework_notice.png");
}

TEST_F(Screens, RequestBlocker) {
  LoadingPanel::Instance->SetSliderBar(0.3f, 0);
  ASSERT_NE(UIManager::ShowPanel<WaitingPanel>(L::Top), nullptr);
  Shot("framework_waiting.png");
}

}  // namespace
