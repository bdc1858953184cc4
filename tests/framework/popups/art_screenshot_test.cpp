// The start scene's update prompt and the popups with the sample art registered, as the game
// shows them once the content is loaded: written as PNG files under the build tree for a look by
// eye, and probed where the art differs from the flat colours drawn before the atlases exist.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/tables/global_config.h"
#include "engine/content/package.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/assets.h"
#include "framework/popups/notice_panel.h"
#include "framework/popups/tip_panel.h"
#include "framework/startup/start_game.h"
#include "support/framework_harness.h"

namespace {

using L = Define::UILayer;
namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
  int Brightness() const { return r + g + b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

// The panel frame's gold trim.
bool Gold(const Rgb& c) { return c.r > 180 && c.g > 130 && c.b < 120 && c.r > c.b + 100; }

class ArtScreens : public fwtest::World {
 protected:
  std::unique_ptr<engine::render::Renderer> MakeRenderer() override {
    auto r = engine::render::SdlRenderer::CreateOffscreen(1280, 720);
    renderer = r.get();
    return r;
  }
  void SetUp() override {
    World::SetUp();
    const fs::path out = fs::path(RAMPARTS_BINARY_DIR) / "content/out";
    std::ifstream in(out / "res/bins/reference.bytes", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    GlobalConfig::InitBin();
    haveTexts = !bytes.empty() && GlobalConfig::AnalyzeBin(bytes);
    for (const char* atlas : {Define::SpriteAtlas::Common}) {
      auto pkg = engine::content::Package::FromFile(out / "res/spriteatlases" / (std::string(atlas) + ".spriteatlas"));
      ASSERT_NE(pkg, nullptr) << "the build writes the sample content";
      packages.push_back(pkg);
      engine::ui::SpriteAtlases::Register(atlas, pkg->MainAsset()->As<engine::render::SpriteAtlas>());
    }
    dir = fs::path(RAMPARTS_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    RegisterScenes(e);
    Hooks::AttachVersionCheck = nullptr;
    e.Scenes().Load(Define::Scene::Login);
    Frames(2);
  }
  void TearDown() override {
    engine::ui::SpriteAtlases::Clear();
    GlobalConfig::InitBin();
    World::TearDown();
  }
  void Shot(const char* name) {
    Frames(1);
    EXPECT_TRUE(ui->SaveScreenshot((dir / name).string())) << name;
  }
  // Screen pixel, y down.
  Rgb At(int x, int y) {
    const std::uint32_t v = renderer->ReadPixel(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff)};
  }
  // A drawn button: dark outline at its edge, lighter top than bottom (the flat colour had neither).
  void ExpectDrawnButton(int left, int top, int bottom) {
    const int x = left + 40;
    EXPECT_LT(At(left + 1, (top + bottom) / 2).Brightness(), 200) << "outline " << At(left + 1, (top + bottom) / 2);
    EXPECT_GT(At(x, top + (bottom - top) * 2 / 5).Brightness(), At(x, bottom - 8).Brightness() + 40)
        << At(x, top + (bottom - top) * 2 / 5) << " over " << At(x, bottom - 8);
  }
  engine::render::Renderer* renderer = nullptr;
  std::vector<std::shared_ptr<engine::content::Package>> packages;
  fs::path dir;
  bool haveTexts = false;
};

TEST_F(ArtScreens, UpdatePrompt) {
  ASSERT_NE(StartGame::Instance, nullptr);
  engine::Node* prompt = StartGame::Instance->GetNode()->Find("UpdatePanel");
  ASSERT_NE(prompt, nullptr);
  prompt->SetActive(true);
  Shot("framework_art_update.png");
  // The prompt's 620 x 320 frame centred, its art 3 units past it: the dark edge at x 327, the
  // gold trim just inside.
  EXPECT_TRUE(Gold(At(335, 360))) << At(335, 360);
  EXPECT_LT(At(328, 360).Brightness(), 200) << At(328, 360);
  ExpectDrawnButton(527, 412, 488);  // the 220 x 70 download button, 90 below the centre
}

TEST_F(ArtScreens, PopupsOnTheirFrames) {
  ASSERT_TRUE(haveTexts) << "reference data missing; build the content target";
  ASSERT_NE(UIManager::ShowPanel<NoticePanel>(L::Top), nullptr);
  Shot("framework_art_notice.png");
  // The 620 x 360 frame's art reaches 6 units past it on each side (over the frame's outline):
  // the trim inside x 324.
  EXPECT_TRUE(Gold(At(332, 360))) << At(332, 360);
  const Rgb inside = At(400, 250);
  EXPECT_LT(inside.Brightness(), 250) << "dark inside " << inside;
  ExpectDrawnButton(408, 433, 507);  // confirm, red
  ExpectDrawnButton(668, 433, 507);  // cancel, green
  EXPECT_GT(At(450, 450).r, At(450, 450).g + 60) << At(450, 450);
  EXPECT_GT(At(710, 450).g, At(710, 450).r + 40) << At(710, 450);
  UIManager::ClosePanel<NoticePanel>(L::Top);

  ASSERT_NE(UIManager::ShowPanel<TipPanel>(L::Top, {Global::LanguageText(55)}), nullptr);
  Frames(20);
  Shot("framework_art_tip.png");
  // The 640 x 76 toast (centred 64 above the middle), its art 5 units past it: trim inside x 315.
  EXPECT_TRUE(Gold(At(323, 296))) << At(323, 296);
  EXPECT_LT(At(316, 296).Brightness(), 200) << At(316, 296);
}

}  // namespace
