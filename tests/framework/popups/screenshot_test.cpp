// Renders the start scene with its loading bar and each popup headless, to PNG files under the
// build tree, for a look by eye; reads each file back and probes the pixels that show what a
// player needs (the bar's fill, the panel, its buttons and texts).
#include <SDL_image.h>

#include <cstdint>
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

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  int Brightness() const { return r + g + b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// The bar's gold: its frame and its fill.
bool Gold(const Rgb& c) { return c.r > 180 && c.g > 130 && c.b < 120 && c.r > c.b + 100; }

// A PNG read back from disk, as a viewer would see it.
class Picture {
 public:
  explicit Picture(const std::filesystem::path& path) {
    if (SDL_Surface* raw = IMG_Load(path.string().c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Picture() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  Picture(const Picture&) = delete;
  bool Ok() const { return surface_ != nullptr; }
  int Width() const { return surface_ ? surface_->w : 0; }
  int Height() const { return surface_ ? surface_->h : 0; }
  Rgb At(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1};
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
  }
  // How many pixels of the box are brighter than `level` (text strokes on a dark panel).
  int BrightPixels(int x0, int y0, int x1, int y1, int level = 500) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y).Brightness() > level;
    return n;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// Where the start scene draws at 1280 x 720 (y down): the bar's inside runs from x 194 to 1086.
constexpr int kBarY = 630;
constexpr int kBarLeft = 194;
constexpr int kBarRight = 1086;
int BarX(float fraction) { return kBarLeft + static_cast<int>(fraction * (kBarRight - kBarLeft)); }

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
  // Draws a frame, saves it and reads the file back.
  std::unique_ptr<Picture> Shot(const char* name) {
    Frames(1);
    const auto path = dir / name;
    EXPECT_TRUE(ui->SaveScreenshot(path.string())) << path;
    auto pic = std::make_unique<Picture>(path);
    EXPECT_TRUE(pic->Ok()) << path << ": " << IMG_GetError();
    EXPECT_EQ(pic->Width(), 1280);
    EXPECT_EQ(pic->Height(), 720);
    return pic;
  }
  // The bar shows `fraction` filled: gold up to there, the dark inside after it.
  void ExpectBar(const Picture& pic, float fraction) {
    const Rgb inside = pic.At(kBarRight - 4, kBarY);
    EXPECT_FALSE(Gold(inside)) << inside;
    EXPECT_TRUE(Gold(pic.At(kBarLeft - 5, kBarY))) << "frame " << pic.At(kBarLeft - 5, kBarY);
    if (fraction > 0.02f) {
      EXPECT_TRUE(Gold(pic.At(kBarLeft + 4, kBarY))) << pic.At(kBarLeft + 4, kBarY);
      EXPECT_TRUE(Gold(pic.At(BarX(fraction) - 8, kBarY))) << pic.At(BarX(fraction) - 8, kBarY);
    }
    EXPECT_EQ(pic.At(BarX(fraction) + 8, kBarY), inside);
  }
  engine::render::Renderer* renderer = nullptr;
  std::filesystem::path dir;
  bool haveTexts = false;
};

TEST_F(Screens, StartSceneWithTheLoadingBar) {
  ASSERT_NE(LoadingPanel::Instance, nullptr);
  LoadingPanel::Instance->SetSliderBar(0.456f, 0);
  EXPECT_EQ(LoadingPanel::Instance->percent->GetText(), "45%");
  auto pic = Shot("framework_start_loading.png");
  ExpectBar(*pic, 0.456f);
  EXPECT_GT(pic->BrightPixels(600, 570, 680, 600), 20);  // the percent above the bar
  EXPECT_EQ(pic->BrightPixels(300, 570, 560, 600), 0);
}

TEST_F(Screens, AnEmptyBarShowsNoFill) {
  LoadingPanel::Instance->SetSliderBar(0, 0);
  auto pic = Shot("framework_start_empty.png");
  // The left end of the bar's inside, in screen pixels (y down): the bar's dark background.
  const std::uint32_t inside = renderer->ReadPixel(kBarLeft, kBarY);
  const std::uint32_t background = renderer->ReadPixel(640, kBarY);
  EXPECT_EQ(inside, background);
  ExpectBar(*pic, 0);
  EXPECT_EQ(pic->At(kBarLeft, kBarY), pic->At(640, kBarY));
}

TEST_F(Screens, Toast) {
  ASSERT_TRUE(haveTexts) << "reference data missing; build the content target";
  LoadingPanel::Instance->SetSliderBar(0.8f, 0);
  auto* tip = UIManager::ShowPanel<TipPanel>(L::Top, {Global::LanguageText(55)});
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->text->GetText().empty());
  Frames(20);
  auto pic = Shot("framework_tip.png");
  // The toast's box over the scene, framed in gold, with its text across the middle.
  const Rgb scene = pic->At(640, 100);
  const Rgb box = pic->At(340, 280);
  EXPECT_NE(box, scene);
  EXPECT_LT(box.Brightness(), scene.Brightness() + 40) << box;
  EXPECT_TRUE(Gold(pic->At(319, 296))) << pic->At(319, 296);
  EXPECT_EQ(pic->At(319, 200), scene);  // nothing above the box
  EXPECT_GT(pic->BrightPixels(400, 270, 880, 320), 200);
  EXPECT_EQ(pic->BrightPixels(400, 100, 880, 200), 0);
  ExpectBar(*pic, 0.8f);  // the scene still shows below
}

TEST_F(Screens, QuitConfirmation) {
  ASSERT_TRUE(haveTexts) << "reference data missing; build the content target";
  LoadingPanel::Instance->SetSliderBar(0, 0);
  const Rgb before = Shot("framework_notice_before.png")->At(640, 100);
  auto* p = UIManager::ShowPanel<NoticePanel>(L::Top);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->confirm->GetText(), "确定");
  EXPECT_EQ(p->cancel->GetText(), "取消");
  auto pic = Shot("framework_notice.png");
  // The scene behind is dimmed, the panel sits in the middle with a red confirm and a green
  // cancel button, each labelled.
  const Rgb dimmed = pic->At(640, 100);
  EXPECT_LT(dimmed.Brightness(), before.Brightness()) << dimmed << " " << before;
  const Rgb panel = pic->At(350, 250);
  EXPECT_NE(panel, dimmed);
  EXPECT_TRUE(Gold(pic->At(329, 400))) << pic->At(329, 400);
  const Rgb confirm = pic->At(420, 445);
  const Rgb cancel = pic->At(680, 445);
  EXPECT_GT(confirm.r, confirm.g + 60) << confirm;
  EXPECT_GT(cancel.g, cancel.r + 40) << cancel;
  EXPECT_GT(pic->BrightPixels(480, 455, 540, 490), 20);  // 确定
  EXPECT_GT(pic->BrightPixels(740, 455, 800, 490), 20);  // 取消
  EXPECT_GT(pic->BrightPixels(500, 290, 780, 330), 100);  // the question
}

TEST_F(Screens, RequestBlocker) {
  LoadingPanel::Instance->SetSliderBar(0.3f, 0);
  const Rgb before = Shot("framework_waiting_before.png")->At(640, 360);
  ASSERT_NE(UIManager::ShowPanel<WaitingPanel>(L::Top), nullptr);
  auto pic = Shot("framework_waiting.png");
  // The blocker is clear and its spinner hidden: the scene shows through unchanged.
  EXPECT_EQ(pic->At(640, 360), before);
  EXPECT_EQ(pic->At(100, 100), before);
  ExpectBar(*pic, 0.3f);
}

}  // namespace
