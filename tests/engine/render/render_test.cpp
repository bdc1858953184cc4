#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "engine/core/settings.h"
#include "engine/render/compose.h"
#include "engine/render/draw.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"

using namespace engine;
using namespace engine::render;

namespace {

std::uint8_t R(std::uint32_t p) { return p >> 24; }
std::uint8_t G(std::uint32_t p) { return (p >> 16) & 0xff; }
std::uint8_t B(std::uint32_t p) { return (p >> 8) & 0xff; }

// A 9x9 sheet: red 3-pixel frame around a green middle.
std::shared_ptr<Texture> FramedSheet() {
  auto t = Texture::Solid(9, 9, 0xff0000ff);
  SDL_Surface* s = t->Surface();
  SDL_Rect mid{3, 3, 3, 3};
  SDL_FillRect(s, &mid, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  t->Touch();
  return t;
}

}  // namespace

TEST(Render, OffscreenClearFillAndHole) {
  auto r = SdlRenderer::CreateOffscreen(200, 100);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Width(), 200);
  EXPECT_EQ(r->Height(), 100);
  r->BeginFrame(Color::FromBytes(0, 0, 255));
  r->FillQuad(Quad::FromRect({0, 0, 50, 50}), Color::FromBytes(255, 255, 0));
  r->FillWithHole({100, 0, 100, 100}, Color(0, 0, 0, 1), {150, 50}, 20);
  r->EndFrame();
  EXPECT_EQ(r->ReadPixel(10, 10), 0xffff00ffu);
  EXPECT_EQ(r->ReadPixel(60, 60), 0x0000ffffu);
  EXPECT_EQ(r->ReadPixel(105, 5), 0x000000ffu);   // dimmed outside the hole
  EXPECT_EQ(r->ReadPixel(150, 50), 0x0000ffffu);  // hole shows what is below
  EXPECT_EQ(r->ReadPixel(150, 75), 0x000000ffu);

  // A mask far larger than the target (one stretched to cover any screen) is cut to the target.
  r->BeginFrame(Color::FromBytes(0, 0, 255));
  r->FillWithHole({-1e12f, -1e12f, 3e12f, 3e12f}, Color(0, 0, 0, 1), {50, 50}, 20);
  r->EndFrame();
  EXPECT_EQ(r->ReadPixel(5, 5), 0x000000ffu);
  EXPECT_EQ(r->ReadPixel(195, 95), 0x000000ffu);
  EXPECT_EQ(r->ReadPixel(50, 50), 0x0000ffffu);
}

TEST(Render, NineSliceKeepsBordersAndStretchesMiddle) {
  auto r = SdlRenderer::CreateOffscreen(100, 100);
  ASSERT_TRUE(r);
  SpriteAtlas atlas("t");
  auto sp = atlas.AddWhole("frame", FramedSheet(), Border{3, 3, 3, 3});
  r->BeginFrame(Color::Black());
  DrawSprite(*r, sp.get(), Quad::FromRect({0, 0, 90, 60}), Color::White(), true, 2.0f, false);
  r->EndFrame();
  // Borders stay 6 pixels wide (3 sheet pixels at 2x), the middle fills the rest.
  EXPECT_EQ(R(r->ReadPixel(2, 30)), 255);
  EXPECT_EQ(G(r->ReadPixel(8, 30)), 255);
  EXPECT_EQ(G(r->ReadPixel(80, 30)), 255);
  EXPECT_EQ(R(r->ReadPixel(87, 30)), 255);
  EXPECT_EQ(R(r->ReadPixel(45, 2)), 255);
  EXPECT_EQ(G(r->ReadPixel(45, 50)), 255);
  EXPECT_EQ(R(r->ReadPixel(45, 57)), 255);
}

TEST(Render, GrayDesaturatesTheSheet) {
  auto sheet = Texture::Solid(4, 4, 0xff0000ff);
  auto g = sheet->Gray();
  ASSERT_TRUE(g);
  std::uint32_t p = g->PixelRGBA(1, 1);
  EXPECT_EQ(R(p), G(p));
  EXPECT_EQ(G(p), B(p));
  EXPECT_NEAR(R(p), 76, 1);
}

TEST(Render, AtlasFromJsonSkipsBadFrames) {
  auto sheet = Texture::Solid(8, 8, 0xffffffff);
  std::string path = std::string(RAMPARTS_BINARY_DIR) + "/render_atlas_sheet.png";
  ASSERT_EQ(IMG_SavePNG(sheet->Surface(), path.c_str()), 0);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<std::uint8_t> bytes(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  auto atlas = SpriteAtlas::FromJson(
      "item", bytes,
      R"({"sprites":[{"name":"gold","x":0,"y":0,"w":4,"h":4,"border":[1,1,1,1]},
                     {"name":"empty","x":0,"y":0,"w":0,"h":4},{"x":1},
                     {"name":"past_edge","x":6,"y":0,"w":4,"h":4},
                     {"name":"before_edge","x":-1,"y":0,"w":2,"h":2},
                     {"name":"vast","x":0,"y":0,"w":1e10,"h":2},
                     {"name":"negative_border","x":4,"y":4,"w":4,"h":4,"border":[-5,1e12,0,0]}]})");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->Count(), 2u);
  for (const char* outside : {"past_edge", "before_edge", "vast"}) EXPECT_FALSE(atlas->Get(outside)) << outside;
  ASSERT_TRUE(atlas->Get("negative_border"));
  EXPECT_EQ(atlas->Get("negative_border")->border, (Border{0, 4, 0, 0}));
  auto gold = atlas->Get("gold");
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->border, (Border{1, 1, 1, 1}));
  EXPECT_FALSE(atlas->Get("missing"));
  EXPECT_FALSE(SpriteAtlas::FromJson("x", bytes, "not json"));
}

// The shaders go by their own names and by the names the application gives built-in materials.
TEST(Render, BuiltinMaterials) {
  auto gray = Material::Builtin("Grayscale");
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->GetShader(), Shader::Grayscale);
  auto mask = Material::Builtin("HoleMask");
  ASSERT_TRUE(mask);
  EXPECT_TRUE(mask->HasVector("center"));
  EXPECT_TRUE(mask->HasFloat("radius"));
  EXPECT_FALSE(Material::Builtin("Nope"));
  EXPECT_FALSE(Material::Builtin("Mono"));

  engine::EngineSettings settings;
  settings.materials.builtin["Mono"] = "Grayscale";
  settings.materials.builtin["Spot"] = "HoleMask";
  settings.materials.builtin["Loop"] = "Loop";  // names no shader
  settings.materials.hole_center = "spotCentre";
  settings.materials.hole_radius = "spotSize";
  engine::Configure(settings);
  struct Case {
    const char* name;
    std::optional<Shader> shader;
  };
  const Case cases[] = {{"Mono", Shader::Grayscale}, {"Spot", Shader::HoleMask}, {"Default", Shader::Default},
                        {"Loop", std::nullopt}, {"Nope", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShaderNamed(c.name), c.shader) << c.name;
    EXPECT_EQ(Material::Builtin(c.name) != nullptr, c.shader.has_value()) << c.name;
  }
  auto spot = Material::Builtin("Spot");
  EXPECT_EQ(spot->Name(), "Spot");
  EXPECT_TRUE(spot->HasVector("spotCentre"));
  EXPECT_TRUE(spot->HasFloat("spotSize"));
  auto fromFile = Material::FromJson("m", R"({"shader": "Mono", "floats": {"spotSize": 3}})");
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->GetShader(), Shader::Grayscale);
  EXPECT_FALSE(Material::FromJson("m", R"({"shader": "Sepia"})"));
  EXPECT_EQ(Material::FromJson("m", "{}")->GetShader(), Shader::Default);
  engine::Configure({});
}

// The engine picks no language of its own: the test asks for a Chinese font as an application would.
void UseChineseFont() {
  engine::EngineSettings settings;
  settings.font.language = "zh-cn";
  engine::Configure(settings);
}

TEST(Fonts, FindsAChineseFontAndWraps) {
  UseChineseFont();
  ASSERT_FALSE(Fonts::FontFile().empty());
  TextSettings st;
  st.pixel_size = 20;
  int w = Fonts::MeasureWidth("登录游戏", 20, FontStyle::Normal);
  EXPECT_GT(w, 60);
  // Chinese breaks between any two characters; latin only between words.
  auto lay = LayoutText("登录游戏登录游戏", st, w + 2.0f, 0);
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_EQ(lay.lines[0].text, "登录游戏");
  int ww = std::max(Fonts::MeasureWidth("hello", 20, FontStyle::Normal),
                    Fonts::MeasureWidth("world", 20, FontStyle::Normal));
  lay = LayoutText("hello world", st, ww + 5.0f, 0);
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_EQ(lay.lines[0].text, "hello");
  EXPECT_EQ(lay.lines[1].text, "world");
  lay = LayoutText("a\nb\nc", st, 500, lay.line_height * 2.0f);
  EXPECT_EQ(lay.lines.size(), 2u);  // the third line does not fit and is dropped
  st.vertical = VerticalWrap::Overflow;
  lay = LayoutText("a\nb\nc", st, 500, 10);
  EXPECT_EQ(lay.lines.size(), 3u);
  // A word wider than the box is cut between characters.
  lay = LayoutText("abcdefghij", st, Fonts::MeasureWidth("abcde", 20, FontStyle::Normal) + 1.0f, 0);
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_EQ(lay.lines[0].text, "abcde");
  auto tex = Fonts::Line("中文", 20, FontStyle::Normal);
  ASSERT_TRUE(tex);
  EXPECT_GT(tex->Width(), 20);
}

// The settings choose the file, and a change of settings is followed, fonts already opened dropped.
TEST(Fonts, TheSettingsChooseTheFileUntilOneIsNamed) {
  UseChineseFont();
  const std::string chinese = Fonts::FontFile();
  ASSERT_FALSE(chinese.empty());
  ASSERT_NE(Fonts::Get(20), nullptr);
  engine::EngineSettings settings;
  settings.font.file = "/nonexistent/font.ttf";
  engine::Configure(settings);
  EXPECT_EQ(Fonts::FontFile(), "/nonexistent/font.ttf");
  EXPECT_EQ(Fonts::Get(20), nullptr);
  EXPECT_EQ(Fonts::MeasureWidth("abc", 20, FontStyle::Normal), 0);
  UseChineseFont();
  EXPECT_EQ(Fonts::FontFile(), chinese);
  EXPECT_GT(Fonts::MeasureWidth("abc", 20, FontStyle::Normal), 0);
}

// A font file that does not open is not tried again for every text of every frame; naming the
// file again tries it again. A named file wins over the settings.
TEST(Fonts, AFileThatDoesNotOpenIsTriedOnceUntilNamedAgain) {
  UseChineseFont();
  const std::string saved = Fonts::FontFile();
  ASSERT_FALSE(saved.empty());
  const std::string real = saved.substr(0, saved.rfind(":index="));
  const auto path = std::filesystem::temp_directory_path() /
                    ("ramparts-font-" + std::to_string(std::random_device{}()) + ".ttc");
  Fonts::SetFontFile(path.string());
  EXPECT_EQ(Fonts::MeasureWidth("abc", 20, FontStyle::Normal), 0);
  std::filesystem::copy_file(real, path);
  EXPECT_EQ(Fonts::MeasureWidth("abc", 20, FontStyle::Normal), 0);
  EXPECT_EQ(Fonts::Get(20), nullptr);
  Fonts::SetFontFile(path.string());
  EXPECT_GT(Fonts::MeasureWidth("abc", 20, FontStyle::Normal), 0);
  engine::Configure({});
  EXPECT_EQ(Fonts::FontFile(), path.string());
  Fonts::SetFontFile(saved);
  std::filesystem::remove(path);
}

TEST(Render, TexturesKnowWhetherTheyAreOpaque) {
  EXPECT_TRUE(Texture::Solid(4, 4, 0xff0000ff)->Opaque());
  EXPECT_FALSE(Texture::Solid(4, 4, 0xff0000fe)->Opaque());
  // One pixel changed after the texture was made: decided again at Touch.
  auto t = Texture::Solid(4, 4, 0x00ff00ff);
  static_cast<std::uint8_t*>(t->Surface()->pixels)[t->Surface()->pitch * 3 + 2 * 4 + 3] = 0;
  t->Touch();
  EXPECT_FALSE(t->Opaque());
  // An image file without an alpha channel is opaque once loaded.
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(rgb, nullptr);
  SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
  const auto path = std::filesystem::temp_directory_path() / ("ramparts-rgb-" + std::to_string(std::random_device{}()) + ".png");
  ASSERT_EQ(IMG_SavePNG(rgb, path.c_str()), 0);
  SDL_FreeSurface(rgb);
  auto loaded = Texture::FromFile(path.string());
  std::filesystem::remove(path);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->Opaque());
  EXPECT_EQ(loaded->PixelRGBA(1, 1), 0x0a141effu);
}

// Opaque draws go without blending; everything with transparency, in the texture or the tint,
// still blends, whatever was drawn before it with the same texture.
TEST(Render, OnlyOpaqueDrawsSkipBlending) {
  auto r = SdlRenderer::CreateOffscreen(100, 40);
  ASSERT_TRUE(r);
  auto opaque = Texture::Solid(4, 4, 0xff0000ff);
  auto half = Texture::Solid(4, 4, 0xff000080);
  ASSERT_TRUE(opaque->Opaque());
  ASSERT_FALSE(half->Opaque());
  const Color halfRed{1, 0, 0, 128 / 255.0f};
  struct Case {
    const char* what;
    std::shared_ptr<Texture> tex;  // null: a fill
    Color tint;
    std::uint32_t expect;  // over blue
  };
  const Case cases[] = {
      {"opaque texture", opaque, Color::White(), 0xff0000ffu},
      {"opaque texture, translucent tint", opaque, {1, 1, 1, 128 / 255.0f}, 0x80007fffu},
      {"opaque texture again", opaque, Color::White(), 0xff0000ffu},
      {"translucent texture", half, Color::White(), 0x80007fffu},
      {"opaque fill", nullptr, Color(1, 0, 0, 1), 0xff0000ffu},
      {"translucent fill", nullptr, halfRed, 0x80007fffu},
      {"opaque fill again", nullptr, Color(1, 0, 0, 1), 0xff0000ffu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drawn at the sheet's size and stretched (another path in the software renderer).
    for (const RectF dst : {RectF{10, 10, 4, 4}, RectF{30, 5, 60, 30}}) {
      r->BeginFrame(Color::FromBytes(0, 0, 255));
      if (c.tex) r->DrawTexture(*c.tex, {0, 0, 4, 4}, Quad::FromRect(dst), c.tint);
      else r->FillQuad(Quad::FromRect(dst), c.tint);
      r->EndFrame();
      const std::uint32_t got = r->ReadPixel(static_cast<int>(dst.x + dst.w / 2), static_cast<int>(dst.y + dst.h / 2));
      EXPECT_NEAR(R(got), R(c.expect), 2);
      EXPECT_EQ(G(got), 0);
      EXPECT_NEAR(B(got), B(c.expect), 2);
      EXPECT_EQ(r->ReadPixel(static_cast<int>(dst.x) - 1, 2), 0x0000ffffu);  // nothing beside it
    }
  }
}

// Opaque fills offscreen are written straight into the target: they cover exactly the pixels
// SDL's own fill covers (a translucent fill still goes through SDL), clip included.
TEST(Render, DirectOpaqueFillsCoverWhatSdlFills) {
  auto r = SdlRenderer::CreateOffscreen(60, 40);
  ASSERT_TRUE(r);
  struct Case {
    RectF fill;
    std::optional<RectF> clip;
  };
  const Case cases[] = {
      {{10, 10, 20, 10}, std::nullopt},   {{10.6f, 9.4f, 20.7f, 10.2f}, std::nullopt},
      {{-5.5f, -3, 20, 10}, std::nullopt}, {{50, 30, 40, 40}, std::nullopt},
      {{5, 5, 0.4f, 0.3f}, std::nullopt}, {{0, 0, 60, 40}, RectF{12.5f, 8.2f, 20.1f, 9.9f}},
      {{20, 20, 30, 30}, RectF{0, 0, 25, 25}}, {{0, 0, 60, 40}, RectF{100, 100, 5, 5}},
  };
  auto covered = [&](const Case& c, Color color) {
    r->BeginFrame(Color::FromBytes(0, 0, 255));
    r->SetClip(c.clip);
    r->FillQuad(Quad::FromRect(c.fill), color);
    r->SetClip(std::nullopt);
    r->EndFrame();
    std::string map;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) map += r->ReadPixel(x, y) == 0x0000ffffu ? '.' : '#';
    return map;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fill.x << "," << c.fill.y << " " << c.fill.w << "x" << c.fill.h);
    EXPECT_EQ(covered(c, Color(1, 0, 0, 1)), covered(c, Color(1, 0, 0, 254 / 255.0f)));
  }
  r->BeginFrame(Color::FromBytes(0, 0, 255));
  r->FillQuad(Quad::FromRect({10, 10, 20, 10}), Color::FromBytes(10, 200, 30));
  r->EndFrame();
  EXPECT_EQ(r->ReadPixel(15, 15), 0x0ac81effu);
}

// Layers composed into one texture and drawn once give what drawing them one by one gives.
TEST(Render, ComposedLayersDrawLikeTheLayersOneByOne) {
  auto r = SdlRenderer::CreateOffscreen(40, 20);
  ASSERT_TRUE(r);
  // A soft disc (alpha falling off to the edge), as a glyph is.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 12, 12, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      float d = std::hypot(x - 5.5f, y - 5.5f) / 6;
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::clamp(1 - d, 0.0f, 1.0f) * 255);
    }
  Texture disc(s);
  const Layer layers[] = {{&disc, 0, 0, Color(0, 0, 0, 0.5f)},
                          {&disc, 4, 2, Color(1, 0.5f, 0, 0.8f)},
                          {&disc, 2, 4, Color(1, 1, 1, 1)}};
  auto composed = ComposeLayers(16, 16, layers);
  ASSERT_TRUE(composed);
  r->BeginFrame(Color::FromBytes(30, 90, 160));
  for (const auto& l : layers)
    r->DrawTexture(disc, {0, 0, 12, 12}, Quad::FromRect({float(2 + l.x), float(2 + l.y), 12, 12}), l.tint);
  r->DrawTexture(*composed, {0, 0, 16, 16}, Quad::FromRect({22, 2, 16, 16}), Color::White());
  r->EndFrame();
  int differing = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      std::uint32_t a = r->ReadPixel(x, y), b = r->ReadPixel(x + 20, y);
      EXPECT_NEAR(R(a), R(b), 3) << x << "," << y;
      EXPECT_NEAR(G(a), G(b), 3) << x << "," << y;
      EXPECT_NEAR(B(a), B(b), 3) << x << "," << y;
      differing += a != 0x1e5aa0ffu;
    }
  EXPECT_GT(differing, 100);  // the layers did draw
}
