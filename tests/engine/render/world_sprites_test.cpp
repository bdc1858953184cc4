// World-space sprites drawn through the camera, below the canvases, on the software target.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/camera.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"

using namespace engine;

namespace {

// Packed as red, green, blue, alpha from the top byte down, the layout ReadPixel returns, so
// pixels compare directly. kBlack is opaque because that is what an undrawn pixel reads.
constexpr std::uint32_t kRed = 0xff0000ffu, kGreen = 0x00ff00ffu, kBlue = 0x0000ffffu, kWhite = 0xffffffffu;
constexpr std::uint32_t kBlack = 0x000000ffu;

// A 20 x 20 sheet of four 10 x 10 quarters: red top-left, green top-right, blue bottom-left, white
// bottom-right.
std::shared_ptr<render::Sprite> Quarters() {
  // Solid white to begin with, so three fills are enough and the bottom-right quarter is what they
  // leave.
  auto t = render::Texture::Solid(20, 20, kWhite);
  SDL_Surface* s = t->Surface();
  SDL_Rect tl{0, 0, 10, 10}, tr{10, 0, 10, 10}, bl{0, 10, 10, 10};
  SDL_FillRect(s, &tl, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &tr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  SDL_FillRect(s, &bl, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  t->Touch();
  static render::SpriteAtlas atlas("world");
  return atlas.AddWhole("quarters", t);
}

std::shared_ptr<render::Sprite> Solid(std::uint32_t rgba, int w = 20, int h = 20) {
  static render::SpriteAtlas atlas("solid");
  // The name holds colour and width, so the 20-wide and the 100-wide red sprites are separate
  // entries in the shared atlas.
  return atlas.AddWhole("solid" + std::to_string(rgba) + "x" + std::to_string(w), render::Texture::Solid(w, h, rgba));
}

// A 200 x 100 target and a camera at the origin showing one world unit per pixel, so the world
// point (x, y) is the pixel (100 + x, 50 - y).
class WorldSprites : public ::testing::Test {
 protected:
  // The orthographic size is half the visible height: 100 pixels over 2 x 50 units gives the one
  // pixel per unit that the tests' coordinates rely on.
  void SetUp() override {
    ui = std::make_unique<ui::UiRuntime>(e, render::SdlRenderer::CreateOffscreen(200, 100));
    cameraNode = Node::Create("Camera");
    camera = cameraNode->AddComponent<Camera>();
    camera->SetOrthographicSize(50);
  }
  // Releases the runtime while the engine it was built on still exists.
  void TearDown() override { ui.reset(); }

  // Returns the renderer rather than the node; tests that move, scale or switch off the node reach
  // it through GetNode().
  SpriteRenderer* Place(const char* name, std::shared_ptr<render::Sprite> sprite, Vec2 world) {
    Node* n = Node::Create(name);
    n->SetLocalPosition(world);
    auto* s = n->AddComponent<SpriteRenderer>();
    s->SetSprite(std::move(sprite));
    return s;
  }
  // Runs one engine frame before reading, so changes made since the last read are on the target.
  // Each call therefore moves the engine on by a frame.
  std::uint32_t Pixel(int x, int y) {
    e.StepFrames(1);
    return ui->Renderer().ReadPixel(x, y);
  }

  // Declared before ui, which is built on it: members are destroyed in reverse order, so the
  // engine goes last.
  Engine e;
  std::unique_ptr<ui::UiRuntime> ui;
  Node* cameraNode = nullptr;
  Camera* camera = nullptr;
};

}  // namespace

TEST_F(WorldSprites, SpriteIsCentredOnItsNodeThroughTheCamera) {
  Place("Quarters", Quarters(), {-50, 20});  // pixels 40..60 x 20..40
  // The four samples lie in the middle of their quarters, 5 pixels from any edge, so edge rounding
  // cannot change them.
  EXPECT_EQ(Pixel(45, 25), kRed);
  EXPECT_EQ(Pixel(55, 25), kGreen);
  EXPECT_EQ(Pixel(45, 35), kBlue);
  EXPECT_EQ(Pixel(55, 35), kWhite);
  EXPECT_EQ(Pixel(35, 30), kBlack) << "nothing past the sprite's edge";
  EXPECT_EQ(Pixel(65, 30), kBlack);

  // The camera moving right and up shifts the world left and down; a smaller view enlarges it.
  cameraNode->SetLocalPosition({-50, 20});
  // The camera now sits on the sprite's node, so the sprite is centred on the target at 90..110 x
  // 40..60.
  EXPECT_EQ(Pixel(95, 45), kRed);
  EXPECT_EQ(Pixel(105, 55), kWhite);
  camera->SetOrthographicSize(25);  // two pixels per unit: the sprite spans 80..120 x 30..70
  EXPECT_EQ(Pixel(85, 35), kRed);
  EXPECT_EQ(Pixel(115, 65), kWhite);
  EXPECT_EQ(camera->WorldToScreen({-50, 20, 0}, 200, 100).x, 100);
  // Pixel (85, 35) is 15 left of and 15 above the centre, 7.5 units each way at two pixels per
  // unit: -50 - 7.5 = -57.5 and 20 + 7.5 = 27.5.
  const Vec3 back = camera->ScreenToWorld({85, 35}, 200, 100);
  EXPECT_FLOAT_EQ(back.x, -57.5f);
  EXPECT_FLOAT_EQ(back.y, 27.5f);
}

TEST_F(WorldSprites, NodeScaleRotationAndPixelsPerUnitSizeTheSprite) {
  SpriteRenderer* s = Place("Quarters", Quarters(), {0, 0});
  s->GetNode()->SetLocalScale({2, 2, 1});  // pixels 80..120 x 30..70
  EXPECT_EQ(Pixel(82, 32), kRed);
  EXPECT_EQ(Pixel(118, 68), kWhite);
  s->SetPixelsPerUnit(4);  // 5 x 5 units, 10 x 10 pixels at scale 2: 95..105 x 45..55
  // Size() leaves the node's scale out: 20 pixels / 4 = 5 units, although the node still doubles
  // what is drawn.
  EXPECT_EQ(s->Size(), (Vec2{5, 5}));
  EXPECT_EQ(Pixel(85, 35), kBlack);
  EXPECT_EQ(Pixel(97, 47), kRed);
  s->SetPixelsPerUnit(0);  // ignored
  EXPECT_EQ(s->PixelsPerUnit(), 4);
  // Back to 90..110 x 40..60, so that only the rotation is tested. A square covers the same pixels
  // after a quarter turn; just the colours move.
  s->SetPixelsPerUnit(1);
  s->GetNode()->SetLocalScale({1, 1, 1});
  s->GetNode()->SetLocalRotation(90);  // counter-clockwise: the red quarter goes to the bottom-left
  EXPECT_EQ(Pixel(95, 55), kRed);
  EXPECT_EQ(Pixel(95, 45), kGreen);
  EXPECT_EQ(Pixel(105, 55), kBlue);
  EXPECT_EQ(Pixel(105, 45), kWhite);
}

TEST_F(WorldSprites, FlipsMirrorAboutTheCentre) {
  SpriteRenderer* s = Place("Quarters", Quarters(), {0, 0});  // pixels 90..110 x 40..60
  struct Case {
    bool x, y;
    std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
  };
  // Expected colours go by place on the screen, not by quarter of the sheet. A flip in x swaps the
  // two columns: red, green over blue, white becomes green, red over white, blue.
  const Case cases[] = {
      {false, false, kRed, kGreen, kBlue, kWhite},
      {true, false, kGreen, kRed, kWhite, kBlue},
      {false, true, kBlue, kWhite, kRed, kGreen},
      {true, true, kWhite, kBlue, kGreen, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flip x " << c.x << " y " << c.y);
    s->SetFlipX(c.x);
    s->SetFlipY(c.y);
    EXPECT_EQ(Pixel(94, 44), c.topLeft);
    EXPECT_EQ(Pixel(106, 44), c.topRight);
    EXPECT_EQ(Pixel(94, 56), c.bottomLeft);
    EXPECT_EQ(Pixel(106, 56), c.bottomRight);
    // The sprite's left edge is at 90. Mirroring about that edge instead of the centre would move
    // it to 70..90 and cover this pixel.
    EXPECT_EQ(Pixel(85, 50), kBlack) << "a mirrored sprite stays in place";
  }
}

TEST_F(WorldSprites, ColourTintsTheSprite) {
  SpriteRenderer* s = Place("White", Solid(kWhite), {0, 0});
  s->SetColor({0, 1, 0, 1});
  EXPECT_EQ(Pixel(100, 50), kGreen);
  s->SetColor({1, 0, 0, 0.5f});  // half over the black clear
  // Red at half alpha over black is 255 x 0.5, about 128, with 2 allowed for rounding. The top
  // byte is red and the next one green, which must stay 0.
  const std::uint32_t half = Pixel(100, 50);
  EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2);
  EXPECT_EQ((half >> 16) & 0xff, 0u);
  s->SetColor({1, 1, 1, 0});
  EXPECT_EQ(Pixel(100, 50), kBlack);
}

TEST_F(WorldSprites, SortingOrderThenEnableOrderDecideWhatIsOnTop) {
  SpriteRenderer* red = Place("Red", Solid(kRed), {0, 0});
  SpriteRenderer* blue = Place("Blue", Solid(kBlue), {5, 0});  // overlaps 95..110; red alone at 92
  EXPECT_EQ(Pixel(100, 50), kBlue) << "same order: the later one on top";
  EXPECT_EQ(Pixel(92, 50), kRed);
  red->SetSortingOrder(1);
  EXPECT_EQ(Pixel(100, 50), kRed);
  blue->SetSortingOrder(2);
  EXPECT_EQ(Pixel(100, 50), kBlue);
  // Both orders are 2 now, so the order of enabling decides again.
  red->SetSortingOrder(2);
  blue->GetNode()->SetActive(false);
  blue->GetNode()->SetActive(true);  // enabled again: now the later one
  EXPECT_EQ(Pixel(100, 50), kBlue);
  // Switches off the component alone while its node stays active; that is enough to take it out of
  // Active(). Red goes the other way below, through its node.
  blue->SetEnabled(false);
  EXPECT_EQ(Pixel(100, 50), kRed);
  EXPECT_EQ(SpriteRenderer::Active().size(), 1u);
  red->GetNode()->SetActive(false);
  EXPECT_EQ(Pixel(100, 50), kBlack);
  EXPECT_TRUE(SpriteRenderer::Active().empty());
}

TEST_F(WorldSprites, WorldIsDrawnBelowEveryCanvasAndNotWithoutACamera) {
  SpriteRenderer* s = Place("Red", Solid(kRed, 100, 20), {0, 0});  // pixels 50..150 x 40..60
  s->SetSortingOrder(1000);  // a world order never lifts it over a canvas
  Node* canvasNode = Node::Create("Canvas");
  canvasNode->AddComponent<ui::RectTransform>();
  auto* canvas = canvasNode->AddComponent<ui::Canvas>();
  canvas->SetScaleMode(ui::Canvas::ScaleMode::ConstantPixelSize);
  canvas->SetSortingOrder(-5);
  Node* box = Node::Create("Box", canvasNode);
  auto* rt = box->AddComponent<ui::RectTransform>();
  rt->SetSizeDelta({20, 20});
  rt->SetAnchoredPosition({-20, 0});  // pixels 70..90 x 40..60
  box->AddComponent<ui::Image>()->SetColor({0, 1, 0, 1});
  // The box lies wholly inside the red strip, so green here means the canvas won although its
  // order is -5 against 1000.
  EXPECT_EQ(Pixel(80, 50), kGreen);
  EXPECT_EQ(Pixel(100, 50), kRed);

  cameraNode->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_EQ(Pixel(100, 50), kBlack) << "no camera: no world";
  EXPECT_EQ(Pixel(80, 50), kGreen);
  // A second camera takes over; the first one enabled again leads once more.
  Node* other = Node::Create("Other");
  // A camera at x = 50 shifts the world 50 pixels left: the strip moves from 50..150 to 0..100, so
  // 60 is red and 120 is not.
  other->SetLocalPosition({50, 0});
  auto* second = other->AddComponent<Camera>();
  second->SetOrthographicSize(50);
  EXPECT_EQ(Camera::Main(), second);
  EXPECT_EQ(Pixel(60, 50), kRed);
  EXPECT_EQ(Pixel(120, 50), kBlack);
  Destroy(other);
  cameraNode->SetActive(true);
  EXPECT_EQ(Pixel(120, 50), kRed);
  EXPECT_EQ(Camera::Main(), camera);
}

TEST_F(WorldSprites, CopiesDrawAndADestroyedRendererGoes) {
  SpriteRenderer* s = Place("Quarters", Quarters(), {-50, 0});
  s->SetFlipX(true);
  s->SetSortingOrder(3);
  // The copy takes over sprite, flip and sorting order. It gets its own position so that both can
  // be seen at once.
  Node* copy = Instantiate(*s->GetNode(), nullptr);
  copy->SetLocalPosition({50, 0});
  auto* c = copy->GetComponent<SpriteRenderer>();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->FlipX());
  EXPECT_EQ(c->SortingOrder(), 3);
  // The copy spans 140..160 x 40..60. Its top-left quarter is green instead of red because the
  // flip came along.
  EXPECT_EQ(Pixel(146, 44), kGreen);
  EXPECT_EQ(Pixel(46, 44), kGreen);
  Destroy(s->GetNode());
  EXPECT_EQ(Pixel(46, 44), kBlack);
  EXPECT_EQ(Pixel(146, 44), kGreen);
  c->SetSprite(nullptr);  // no sprite: nothing drawn
  EXPECT_EQ(Pixel(146, 44), kBlack);
}
