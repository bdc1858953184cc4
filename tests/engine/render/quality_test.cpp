// The render quality settings: resolved from the level, honoured by the software target's
// sampling, and reported as the target does them.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/settings.h"
#include "engine/render/quality.h"
#include "engine/render/sdl_renderer.h"

using namespace engine;
using namespace engine::render;

namespace {

// Leaving `aa` or `vsync` out keeps the optional empty, so the level decides: Asked(1) resolves to
// 1 and true, while Asked(2, 0, false) overrides both.
EngineSettings::Render Asked(int level, std::optional<int> aa = {}, std::optional<bool> vsync = {}) {
  EngineSettings::Render r;
  r.quality_level = level;
  r.anti_aliasing = aa;
  r.vsync = vsync;
  return r;
}

void UseRender(const EngineSettings::Render& render) {
  EngineSettings s;
  s.render = render;
  Configure(s);
}

class RenderQuality : public ::testing::Test {
 protected:
  // The configuration outlives a test, so it is put back to the defaults for whichever test runs
  // next.
  void TearDown() override { Configure({}); }
};

// A 2 x 1 sheet, black then white, stretched over 100 x 10 pixels.
std::uint32_t StretchedAt(SdlRenderer& r, int x) {
  auto sheet = Texture::Solid(2, 1, 0x000000ffu);
  SDL_Surface* s = sheet->Surface();
  SDL_Rect right{1, 0, 1, 1};
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  // The fill wrote straight into the surface, so the texture has to be told before it is drawn.
  sheet->Touch();
  // Red is neither black, white nor grey, so a spot the sheet failed to cover shows up in the
  // checks.
  r.BeginFrame(Color::FromBytes(255, 0, 0));
  r.DrawTexture(*sheet, {0, 0, 2, 1}, Quad::FromRect({0, 0, 100, 10}), Color::White());
  r.EndFrame();
  return r.ReadPixel(x, 5);
}

}  // namespace

TEST_F(RenderQuality, TheLevelGivesTheUnsetValuesAndNumbersAreBroughtIntoRange) {
  struct Case {
    EngineSettings::Render asked;
    int level, aa;
    bool vsync;
    const char *levelText, *aaText;
  };
  // Out-of-range input is clamped first: level 12 becomes 2 and then gives its own vsync, and
  // anti-aliasing 9 becomes 2 even beside level -3.
  const Case cases[] = {
      {Asked(0), 0, 0, false, "Low (0)", "none (0)"},
      {Asked(1), 1, 1, true, "Medium (1)", "linear (1)"},
      {Asked(2), 2, 2, true, "High (2)", "best (2)"},
      {Asked(0, 2, true), 0, 2, true, "Low (0)", "best (2)"},
      {Asked(2, 0, false), 2, 0, false, "High (2)", "none (0)"},
      {Asked(-3, 9), 0, 2, false, "Low (0)", "best (2)"},
      {Asked(12), 2, 2, true, "High (2)", "best (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelText);
    const Quality q = Quality::Resolve(c.asked);
    EXPECT_EQ(q.level, c.level);
    EXPECT_EQ(q.anti_aliasing, c.aa);
    EXPECT_EQ(q.vsync, c.vsync);
    EXPECT_EQ(q.LevelText(), c.levelText);
    EXPECT_EQ(q.AntiAliasingText(), c.aaText);
  }
  EXPECT_EQ(Quality::Resolve(EngineSettings::Render{}).LevelText(), "High (2)") << "the default";
}

TEST_F(RenderQuality, OffscreenSamplingFollowsTheAntiAliasingAndNeverWaits) {
  for (int aa : {0, 1, 2}) {
    SCOPED_TRACE(aa);
    // Set before the target is created, with vsync asked for, so the false reported below is the
    // target's own answer.
    UseRender(Asked(2, aa, true));
    auto r = SdlRenderer::CreateOffscreen(100, 10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->InForce().anti_aliasing, aa);
    EXPECT_EQ(r->InForce().level, 2);
    EXPECT_FALSE(r->InForce().vsync) << "an offscreen target has no display to wait for";
    const std::uint32_t mid = StretchedAt(*r, 50);
    // Red sits in the top byte, and for a grey pixel it equals the other two channels.
    const int grey = static_cast<int>(mid >> 24);
    EXPECT_EQ(mid & 0xffu, 0xffu);
    if (aa == 0) {
      // Each half a whole sheet pixel: a hard edge.
      EXPECT_EQ(StretchedAt(*r, 45), 0x000000ffu);
      EXPECT_EQ(StretchedAt(*r, 55), 0xffffffffu);
    } else {
      // Smoothed: grey across the middle, the two ends still the sheet's pixels.
      EXPECT_GT(grey, 60);
      EXPECT_LT(grey, 195);
      // Each sheet pixel spans 50 target pixels, with centres near 25 and 75. Linear blending
      // happens between those centres, so 2 and 97 lie outside it.
      EXPECT_EQ(StretchedAt(*r, 2), 0x000000ffu);
      EXPECT_EQ(StretchedAt(*r, 97), 0xffffffffu);
    }
  }
  NullRenderer null;
  EXPECT_FALSE(null.InForce().vsync);
}

TEST_F(RenderQuality, AWindowReportsTheVsyncItsDriverDoes) {
  for (bool vsync : {false, true}) {
    SCOPED_TRACE(vsync);
    UseRender(Asked(1, {}, vsync));
    auto r = SdlRenderer::CreateWindow("quality", 64, 64);
    if (!r) {
      GTEST_SKIP() << "no window here";
    }
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(r->Handle(), &info), 0);
    // A driver may refuse the request, so the renderer's actual flags are the measure, not the
    // setting.
    EXPECT_EQ(r->InForce().vsync, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    if (!vsync) {
      EXPECT_FALSE(r->InForce().vsync) << "not asked, not done";
    }
    EXPECT_EQ(r->InForce().anti_aliasing, 1);
  }
}
