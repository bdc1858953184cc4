#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/render/sdl_renderer.h"
#include "engine/testing/driver.h"
#include "engine/ui/assets.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

std::uint8_t R(std::uint32_t p) { return p >> 24; }
std::uint8_t G(std::uint32_t p) { return (p >> 16) & 0xff; }
std::uint8_t B(std::uint32_t p) { return (p >> 8) & 0xff; }

// A 12 x 12 sheet: a 4-pixel blue border around an orange middle.
std::shared_ptr<render::Texture> FrameSheet() {
  auto t = render::Texture::Solid(12, 12, 0x2040ffff);
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) {
      auto* px = static_cast<std::uint8_t*>(t->Surface()->pixels) + y * t->Surface()->pitch + x * 4;
      px[0] = 255, px[1] = 140, px[2] = 0, px[3] = 255;  // RGBA32 byte order
    }
  t->Touch();
  return t;
}

class CanvasRenderTest : public UiTest {
 protected:
  std::unique_ptr<render::Renderer> MakeRenderer() override {
    return render::SdlRenderer::CreateOffscreen(1280, 720);
  }
};

}  // namespace

TEST_F(CanvasRenderTest, TestCanvasDrawsTextNineSliceGrayscaleAndHoleMask) {
  auto atlas = std::make_shared<render::SpriteAtlas>("test");
  atlas->AddWhole("frame", FrameSheet(), {4, 4, 4, 4});
  atlas->AddWhole("red", render::Texture::Solid(8, 8, 0xff0000ff));
  SpriteAtlases::Register("test", atlas);
  ui_->clear_color = Color::FromBytes(40, 120, 40);

  // A 9-slice panel, 400 x 200, on the left.
  Node* panel = Box("Panel", nullptr, {-350, 100}, {400, 200});
  auto* pimg = panel->GetComponent<Image>();
  pimg->SetSprite(SpriteAtlases::Find("test/frame"));
  pimg->SetType(Image::Type::Sliced);
  // Chinese text with a black outline on it.
  Node* title = Box("Title", panel, {0, 0}, {380, 80}, false);
  auto* text = title->AddComponent<Text>();
  text->SetText("登录游戏");
  text->SetFontSize(48);
  text->SetAlignment(render::TextAnchor::MiddleCenter);
  text->SetColor(Color::White());
  auto* outline = title->AddComponent<Outline>();
  outline->SetEffectColor(Color::Black());
  outline->SetEffectDistance({2, -2});
  // A red image drawn through "Grayscale", and the same without it.
  Node* gray = Box("Gray", nullptr, {250, 150}, {120, 120});
  gray->GetComponent<Image>()->SetSprite(SpriteAtlases::Find("test/red"));
  gray->GetComponent<Image>()->SetMaterial(Materials::Get("Grayscale"));
  Node* red = Box("Red", nullptr, {450, 150}, {120, 120});
  red->GetComponent<Image>()->SetSprite(SpriteAtlases::Find("test/red"));
  // A hole mask over the whole screen with a hole of radius 80 at (0, -150).
  Node* mask = Box("Mask", nullptr, {0, 0}, {0, 0});
  mask->GetComponent<RectTransform>()->StretchToFill();
  auto* mimg = mask->GetComponent<Image>();
  mimg->SetColor({0, 0, 0, 0.5f});
  auto mat = Materials::Get("HoleMask");
  ASSERT_TRUE(mat);
  mat->SetVector("center", {0, -150, 0, 0});
  mat->SetFloat("radius", 80);
  mimg->SetMaterial(mat);
  // Something bright under the hole's edge.
  Node* target = Box("Target", nullptr, {0, -150}, {300, 60});
  target->SetSiblingIndex(mask->SiblingIndex());
  target->GetComponent<Image>()->SetColor(Color::White());

  engine_->StepFrames(2);
  auto& r = ui_->Renderer();
  std::string png = std::string(RAMPARTS_BINARY_DIR) + "/ui_test_canvas.png";
  ASSERT_TRUE(ui_->SaveScreenshot(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);

  auto px = [&](Vec2 canvas_point) {
    Vec2 s = Screen(canvas_point);
    return r.ReadPixel(static_cast<int>(s.x), 720 - static_cast<int>(s.y));
  };
  // Everything outside the hole is dimmed to half; inside it is not.
  auto dim = [](std::uint8_t v) { return static_cast<int>(v * 0.5f + 0.5f); };
  // 9-slice: the border stays 4 px wide at the panel's edge, the middle stretches.
  std::uint32_t edge = px({-350 - 198, 100}), middle = px({-350 - 150, 100 + 60});
  EXPECT_NEAR(B(edge), dim(255), 2);
  EXPECT_NEAR(R(middle), dim(255), 2);
  EXPECT_NEAR(G(middle), dim(140), 2);
  // Gray: red turned into its luminance (76); the plain one stays red.
  std::uint32_t g = px({250, 150}), rd = px({450, 150});
  EXPECT_NEAR(R(g), dim(76), 2);
  EXPECT_EQ(R(g), G(g));
  EXPECT_EQ(G(g), B(g));
  EXPECT_NEAR(R(rd), dim(255), 2);
  EXPECT_EQ(G(rd), 0);
  // HoleMask: bright target inside the hole, dimmed outside it, background dimmed.
  EXPECT_EQ(px({0, -150}), 0xffffffffu);
  EXPECT_NEAR(R(px({140, -150})), dim(255), 2);
  EXPECT_NEAR(G(px({0, 300})), dim(120), 2);
  EXPECT_NEAR(G(px({639, -150})), dim(120), 2);  // the far edge is dimmed too
  // The text: white glyph pixels and black outline pixels inside the title box.
  int white = 0, black = 0;
  for (int y = 100 - 30; y <= 100 + 30; y += 1)
    for (int x = -350 - 120; x <= -350 + 120; x += 1) {
      std::uint32_t p = px({float(x), float(y)});
      if (R(p) >= dim(255) - 2 && G(p) >= dim(255) - 2 && B(p) >= dim(255) - 2) ++white;
      if (R(p) < 8 && G(p) < 8 && B(p) < 8) ++black;
    }
  EXPECT_GT(white, 200);
  EXPECT_GT(black, 200);
  SpriteAtlases::Clear();
}

// An outlined text is drawn from one composed texture; whatever it is made from (its colour,
// the outline's colour, its text, its place) makes it again.
TEST_F(CanvasRenderTest, OutlinedTextFollowsItsChanges) {
  ui_->clear_color = Color::FromBytes(40, 120, 40);
  Node* title = Box("Title", nullptr, {0, 0}, {400, 80}, false);
  auto* text = title->AddComponent<Text>();
  text->SetText("登录游戏");
  text->SetFontSize(48);
  text->SetAlignment(render::TextAnchor::MiddleCenter);
  text->SetColor(Color(1, 0, 0, 1));
  auto* outline = title->AddComponent<Outline>();
  outline->SetEffectColor(Color::Black());
  outline->SetEffectDistance({2, -2});
  auto& r = ui_->Renderer();
  // Pixels in the title's box that are near one colour.
  auto count = [&](std::uint32_t rgb, float left = -200) {
    int n = 0;
    for (int y = -40; y <= 40; ++y)
      for (int x = static_cast<int>(left); x <= static_cast<int>(left) + 400; ++x) {
        Vec2 s = Screen({float(x), float(y)});
        std::uint32_t p = r.ReadPixel(static_cast<int>(s.x), 720 - static_cast<int>(s.y));
        if (std::abs(R(p) - int(rgb >> 16)) < 8 && std::abs(G(p) - int((rgb >> 8) & 0xff)) < 8 &&
            std::abs(B(p) - int(rgb & 0xff)) < 8)
          ++n;
      }
    return n;
  };
  Frame();
  const int red = count(0xff0000), black = count(0x000000);
  EXPECT_GT(red, 200);
  EXPECT_GT(black, 200);
  text->SetColor(Color(0, 0, 1, 1));
  Frame();
  EXPECT_EQ(count(0xff0000), 0);
  EXPECT_NEAR(count(0x0000ff), red, red / 10);
  outline->SetEffectColor(Color(1, 1, 0, 1));
  Frame();
  EXPECT_EQ(count(0x000000), 0);
  EXPECT_NEAR(count(0xffff00), black, black / 10);
  text->SetText("登录");
  Frame();
  EXPECT_LT(count(0x0000ff), red * 3 / 4);
  // Moved 300 to the right: nothing left where it was.
  title->GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
  Frame();
  EXPECT_EQ(count(0xffff00, -300), 0);
  EXPECT_GT(count(0xffff00, 100), 100);
}

// Images wholly off the screen or outside their mask are not drawn at all; one partly inside
// draws its inside part.
TEST_F(CanvasRenderTest, ImagesOutsideTheScreenOrTheirMaskAreSkipped) {
  ui_->clear_color = Color::FromBytes(40, 120, 40);
  Node* view = Box("View", nullptr, {0, 0}, {200, 100}, false);
  view->AddComponent<RectMask2D>();
  Node* inside = Box("Inside", view, {0, 0}, {50, 50});
  inside->GetComponent<Image>()->SetColor(Color(1, 0, 0, 1));
  Node* half = Box("Half", view, {100, 0}, {60, 40});  // its right half is outside the mask
  half->GetComponent<Image>()->SetColor(Color(0, 0, 1, 1));
  Node* outside = Box("Outside", view, {0, 200}, {50, 50});  // on the screen, outside the mask
  outside->GetComponent<Image>()->SetColor(Color(1, 1, 0, 1));
  Node* offscreen = Box("Off", nullptr, {1000, 0}, {50, 50});
  offscreen->GetComponent<Image>()->SetColor(Color(1, 1, 0, 1));
  Node* edge = Box("Edge", nullptr, {-640 - 20, 0}, {41, 10});  // one pixel column on the screen
  edge->GetComponent<Image>()->SetColor(Color(1, 0, 1, 1));
  Frame();
  auto& r = ui_->Renderer();
  EXPECT_EQ(r.DrawCalls(), 3);
  EXPECT_EQ(r.ReadPixel(640, 360) >> 8, 0xff0000u);
  EXPECT_EQ(r.ReadPixel(640 + 90, 360) >> 8, 0x0000ffu);
  EXPECT_EQ(r.ReadPixel(640 + 110, 360) >> 8, 0x287828u);
  EXPECT_EQ(r.ReadPixel(640, 360 - 200) >> 8, 0x287828u);
  EXPECT_EQ(r.ReadPixel(0, 360) >> 8, 0xff00ffu);
  // Moved back inside, it is drawn again.
  outside->GetComponent<RectTransform>()->SetAnchoredPosition({-60, 0});
  Frame();
  EXPECT_EQ(r.DrawCalls(), 4);
  EXPECT_EQ(r.ReadPixel(640 - 60, 360) >> 8, 0xffff00u);
}

// Templates are read before the content's atlases are registered: an image naming a sprite of
// an atlas not there yet draws nothing (not a white box), then takes the sprite, at its native
// size when the template asked for it, on the first frame after the atlas arrives.
TEST_F(CanvasRenderTest, TemplateSpriteWaitsForItsAtlas) {
  SpriteAtlases::Clear();
  ui_->clear_color = Color::FromBytes(40, 120, 40);
  auto tmpl = Node::CreateDetached("Badge");
  nlohmann::json rt = {{"sizeDelta", {10, 10}}};
  tmpl->AddComponentByName("RectTransform", &rt);
  nlohmann::json img = {{"sprite", "late/red"}, {"nativeSize", true}};
  tmpl->AddComponentByName("Image", &img);
  ASSERT_TRUE(tmpl->GetComponent<Image>()->HasPendingSprite());
  Node* inst = Instantiate(*tmpl, canvas_node_);
  auto* image = inst->GetComponent<Image>();
  ASSERT_TRUE(image->HasPendingSprite());
  auto& r = ui_->Renderer();
  engine_->StepFrames(1);
  EXPECT_EQ(r.ReadPixel(640, 360) >> 8, 0x287828u) << "nothing drawn while the atlas is missing";
  EXPECT_EQ(image->GetSprite(), nullptr);

  auto atlas = std::make_shared<render::SpriteAtlas>("late");
  atlas->AddWhole("red", render::Texture::Solid(40, 30, 0xff0000ff));
  SpriteAtlases::Register("late", atlas);
  engine_->StepFrames(1);
  r.ReadPixel(0, 0);  // headless frames are drawn when read
  ASSERT_NE(image->GetSprite(), nullptr);
  EXPECT_FALSE(image->HasPendingSprite());
  EXPECT_EQ(inst->GetComponent<RectTransform>()->Size(), (Vec2{40, 30}));
  engine_->StepFrames(1);
  EXPECT_EQ(r.ReadPixel(640 + 15, 360) >> 8, 0xff0000u);
  EXPECT_EQ(r.ReadPixel(640 + 25, 360) >> 8, 0x287828u);

  // A sprite set in code wins over a name still waiting; a registered atlas without the name
  // leaves the image empty for good.
  Node* other = Instantiate(*tmpl, canvas_node_);
  auto* second = other->GetComponent<Image>();
  SpriteAtlases::Unregister("late");
  nlohmann::json missing = {{"sprite", "late/none"}};
  second->ReadFields(missing);
  EXPECT_TRUE(second->HasPendingSprite());
  second->SetSprite(atlas->Get("red"));
  EXPECT_FALSE(second->HasPendingSprite());
  SpriteAtlases::Register("late", atlas);
  second->ReadFields(missing);
  EXPECT_FALSE(second->HasPendingSprite());
  EXPECT_EQ(second->GetSprite(), nullptr);
  SpriteAtlases::Clear();
}

TEST_F(CanvasRenderTest, ListClipsRowsAndRotatedImagesDraw) {
  ui_->clear_color = Color::Black();
  // A scroll view 300 x 200 whose content holds six 60-high rows in a column.
  Node* sv = Box("ScrollView", nullptr, {-300, 0}, {300, 200});
  sv->GetComponent<Image>()->SetColor({0.2f, 0.2f, 0.2f, 1});
  sv->AddComponent<ScrollRect>()->horizontal = false;
  Node* vp = Box("Viewport", sv, {0, 0}, {0, 0}, false);
  vp->GetComponent<RectTransform>()->StretchToFill();
  vp->AddComponent<RectMask2D>();
  Node* content = Box("Content", vp, {0, 0}, {0, 0}, false);
  auto* crt = content->GetComponent<RectTransform>();
  crt->SetAnchors({0, 1}, {1, 1});
  crt->SetPivot({0.5f, 1});
  crt->SetSizeDelta({0, 0});
  crt->SetAnchoredPosition({0, 0});
  auto* vg = content->AddComponent<VerticalLayoutGroup>();
  vg->spacing = 10;
  vg->child_force_expand_height = false;
  content->AddComponent<ContentSizeFitter>()->vertical = ContentSizeFitter::Fit::PreferredSize;
  for (int i = 0; i < 6; ++i) {
    Node* row = Box(std::to_string(i), content, {0, 0}, {300, 60});
    row->GetComponent<Image>()->SetColor(i % 2 ? Color(0.1f, 0.4f, 0.9f) : Color(0.9f, 0.9f, 0.2f));
    Node* label = Box("Text", row, {0, 0}, {280, 60}, false);
    auto* t = label->AddComponent<Text>();
    t->SetText("第" + std::to_string(i + 1) + "关 Level " + std::to_string(i + 1));
    t->SetFontSize(24);
    t->SetColor(Color::Black());
    t->SetAlignment(render::TextAnchor::MiddleLeft);
  }
  // A half-full progress bar.
  Node* bar = Box("Bar", nullptr, {250, 150}, {400, 30});
  bar->GetComponent<Image>()->SetColor({0.3f, 0.3f, 0.3f, 1});
  Node* area = Box("Fill Area", bar, {0, 0}, {0, 0}, false);
  area->GetComponent<RectTransform>()->StretchToFill();
  Node* fill = Box("Fill", area, {0, 0}, {0, 0});
  fill->GetComponent<RectTransform>()->StretchToFill();
  fill->GetComponent<Image>()->SetColor({0.2f, 0.9f, 0.3f, 1});
  bar->AddComponent<Slider>()->SetValue(0.5f);
  // A square turned by 45 degrees.
  Node* diamond = Box("Diamond", nullptr, {250, -100}, {100, 100});
  diamond->SetLocalRotation(45);
  diamond->GetComponent<Image>()->SetColor({1, 0.3f, 0.3f, 1});

  engine_->StepFrames(2);
  ASSERT_TRUE(ui_->SaveScreenshot(std::string(RAMPARTS_BINARY_DIR) + "/ui_test_widgets.png"));
  auto& r = ui_->Renderer();
  auto px = [&](Vec2 p) {
    Vec2 s = Screen(p);
    return r.ReadPixel(static_cast<int>(s.x), 720 - static_cast<int>(s.y));
  };
  EXPECT_EQ(crt->Size().y, 6 * 60 + 5 * 10);
  // First row at the top of the viewport; the fourth row would be below it and is clipped.
  EXPECT_GT(R(px({-300 + 140, 100 - 5})), 200);
  EXPECT_EQ(px({-300 + 140, 100 - 3 * 70 - 30}), 0x000000ffu);
  // Bar: left half filled, right half not.
  EXPECT_GT(G(px({250 - 100, 150})), 200);
  EXPECT_LT(G(px({250 + 100, 150})), 100);
  // Diamond: its corner points up (inside at 65 above the centre), its old corner is empty.
  EXPECT_GT(R(px({250, -100 + 65})), 200);
  EXPECT_EQ(px({250 + 48, -100 + 48}), 0x000000ffu);
}

namespace {

// The software target behind a count of the frames actually drawn.
class CountingRenderer final : public render::Renderer {
 public:
  explicit CountingRenderer(int* drawn) : inner_(render::SdlRenderer::CreateOffscreen(1280, 720)), drawn_(drawn) {}
  int Width() const override { return inner_->Width(); }
  int Height() const override { return inner_->Height(); }
  void BeginFrame(Color clear) override {
    ++*drawn_;
    inner_->BeginFrame(clear);
  }
  void SetClip(const std::optional<render::RectF>& clip) override { inner_->SetClip(clip); }
  void DrawTexture(const render::Texture& t, const render::RectF& s, const render::Quad& d, Color c) override {
    inner_->DrawTexture(t, s, d, c);
  }
  void FillQuad(const render::Quad& d, Color c) override { inner_->FillQuad(d, c); }
  void FillWithHole(const render::RectF& a, Color c, render::PointF p, float r) override {
    inner_->FillWithHole(a, c, p, r);
  }
  void EndFrame() override { inner_->EndFrame(); }

 protected:
  bool WritePng(const std::string& path) override { return inner_->SavePng(path); }
  std::uint32_t PixelAt(int x, int y) override { return inner_->ReadPixel(x, y); }

 private:
  std::unique_ptr<render::SdlRenderer> inner_;
  int* drawn_;
};

class HeadlessDrawTest : public UiTest {
 protected:
  std::unique_ptr<render::Renderer> MakeRenderer() override { return std::make_unique<CountingRenderer>(&drawn_); }
  std::uint32_t Centre() { return ui_->Renderer().ReadPixel(640, 360); }
  int drawn_ = 0;
};

}  // namespace

TEST_F(HeadlessDrawTest, FramesAreDrawnOnlyWhenSomethingReadsThem) {
  Node* box = Box("Box", nullptr, {0, 0}, {200, 200});
  box->GetComponent<Image>()->SetColor({1, 0, 0, 1});
  engine_->StepFrames(30);
  EXPECT_EQ(drawn_, 0);
  EXPECT_TRUE(ui_->Renderer().HasDeferredFrame());

  // The first read draws the last frame; further reads of the same frame draw nothing.
  EXPECT_EQ(Centre(), 0xff0000ffu);
  EXPECT_EQ(drawn_, 1);
  const std::string png = std::string(RAMPARTS_BINARY_DIR) + "/ui_test_deferred.png";
  ASSERT_TRUE(ui_->SaveScreenshot(png));
  EXPECT_EQ(drawn_, 1);

  // A later frame is what the next read shows, laid out as that frame left it.
  box->GetComponent<Image>()->SetColor({0, 1, 0, 1});
  box->GetComponent<RectTransform>()->SetAnchoredPosition({400, 0});
  engine_->StepFrames(1);
  EXPECT_EQ(drawn_, 1);
  EXPECT_EQ(ui_->Renderer().ReadPixel(640 + 400, 360), 0x00ff00ffu);
  EXPECT_EQ(Centre(), 0x000000ffu);
  EXPECT_EQ(drawn_, 2);

  // The test driver's screenshot draws the frame it takes.
  engine::testkit::Driver driver(*engine_, ui_.get());
  ASSERT_TRUE(driver.Screenshot(png));
  EXPECT_EQ(drawn_, 3);
}

// A window shows every frame, read or not: what it shows is drawn in the frame itself.
TEST(WindowDraw, EveryFrameIsDrawn) {
  auto window = render::SdlRenderer::CreateWindow("ramparts test", 320, 200);
  if (!window) GTEST_SKIP() << "no video driver for a window";
  Engine engine;
  UiRuntime ui(engine, std::move(window));
  ASSERT_TRUE(ui.HasWindow());
  ui.clear_color = Color::FromBytes(255, 0, 0);
  engine.StepFrames(1);
  EXPECT_FALSE(ui.Renderer().HasDeferredFrame());
  ui.clear_color = Color::FromBytes(0, 0, 255);  // after the frame: not in it
  EXPECT_EQ(ui.Renderer().ReadPixel(5, 5), 0xff0000ffu);
}
