// One UI frame (layout, event system, drawing into the offscreen software
// target) of a HUD-sized canvas: 300 images, 60 texts with outlines, a
// scrolled list of 40 rows under a mask; and a battle-sized one: a full-screen
// background, 60 towers, 100 moving monsters and 50 shots under that HUD.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Builds UI canvases once and times what one frame or one raycast over them costs. Nodes below the
// canvas are made by Box, directly or through SpriteBox, and get their components added on top.
// BuildHud and BuildBattle run before the timed loop, and each benchmark steps the engine before
// it as well, so first-time work stays out of the result. The battle benchmark moves its units
// through the pointers kept in Battle, steps one frame and then reads a pixel.
Node* Box(const std::string& name, Node* parent, Vec2 pos, Vec2 size) {
  auto* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return n;
}

void BuildHud(Node* canvas) {
  for (int i = 0; i < 300; ++i) {
    // The remainder gives the column and the integer division the row: i = 45 is column 5, row 2,
    // so x = 300 - 600 = -300 and y = 90 - 340 = -250. The 300 images fill 15 rows.
    Node* n = Box("I" + std::to_string(i), canvas, {float(i % 20) * 60 - 600, float(i / 20) * 45 - 340}, {50, 40});
    n->AddComponent<Image>()->SetColor({0.2f + (i % 7) * 0.1f, 0.5f, 0.7f, 1});
  }
  for (int i = 0; i < 60; ++i) {
    Node* n = Box("T" + std::to_string(i), canvas, {float(i % 6) * 200 - 500, float(i / 6) * 60 - 300}, {180, 40});
    auto* t = n->AddComponent<Text>();
    // The number differs for each i, from 0 to 72806, so no two labels share a string.
    t->SetText("金币 " + std::to_string(i * 1234));
    t->SetFontSize(24);
    n->AddComponent<Outline>();
  }
  Node* sv = Box("ScrollView", canvas, {0, 0}, {300, 400});
  sv->AddComponent<Image>();
  sv->AddComponent<ScrollRect>();
  Node* vp = Box("Viewport", sv, {0, 0}, {0, 0});
  vp->GetComponent<RectTransform>()->StretchToFill();
  vp->AddComponent<RectMask2D>();
  // The height starts at 0 and is left to the ContentSizeFitter below. Forty rows of 60 need 2400
  // against the 400 of the ScrollView, so most of the list lies outside the mask.
  Node* content = Box("Content", vp, {0, 0}, {300, 0});
  // Anchors and pivot all have y = 1, which ties the content to one edge of the viewport; a change
  // of height extends away from that edge.
  content->GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1});
  content->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
  content->AddComponent<VerticalLayoutGroup>()->child_force_expand_height = false;
  content->AddComponent<ContentSizeFitter>()->vertical = ContentSizeFitter::Fit::PreferredSize;
  for (int i = 0; i < 40; ++i) {
    Node* row = Box(std::to_string(i), content, {0, 0}, {300, 60});
    row->AddComponent<Image>();
    row->AddComponent<Button>();
  }
}

// A w x h sprite: opaque, or a disc on transparent corners with a soft edge (as drawn units are).
std::shared_ptr<render::Sprite> MakeSprite(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool opaque) {
  // RGBA32 names the byte order in memory, not in a word, so the offsets 0 to 3 written below are
  // red, green, blue and alpha on any machine.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y) {
    // SDL may pad rows, so a row starts at y * pitch and not at y * w * 4.
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      // Pixel centres are mapped to -1..1, which keeps the disc symmetric: for w = 16, x = 0 gives
      // -0.9375 and x = 15 gives 0.9375.
      float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      // Full alpha up to d = 0.875, then a fade to 0 at d = 1; d = 0.95 gives 0.4. The clamp
      // matters in the corners, where 1 - d is negative and would not fit the byte.
      float a = opaque ? 1 : std::clamp((1 - d) * 8, 0.0f, 1.0f);
      // A checkerboard of 8-pixel squares, 200 or 255 bright. The products below are computed as
      // int, so 160 * 200 / 255 = 125 does not overflow.
      std::uint8_t shade = static_cast<std::uint8_t>(200 + 55 * ((x / 8 + y / 8) % 2));
      row[x * 4 + 0] = static_cast<std::uint8_t>(r * shade / 255);
      row[x * 4 + 1] = static_cast<std::uint8_t>(g * shade / 255);
      row[x * 4 + 2] = static_cast<std::uint8_t>(b * shade / 255);
      row[x * 4 + 3] = static_cast<std::uint8_t>(a * 255);
    }
  }
  auto sp = std::make_shared<render::Sprite>();
  sp->texture = std::make_shared<render::Texture>(s);
  sp->rect = {0, 0, w, h};
  return sp;
}

// Passing one sprite to many calls copies just the shared pointer, so all towers draw from a
// single texture, as do all monsters and all shots.
Node* SpriteBox(const std::string& name, Node* parent, Vec2 pos, Vec2 size, std::shared_ptr<render::Sprite> sp) {
  Node* n = Box(name, parent, pos, size);
  n->AddComponent<Image>()->SetSprite(std::move(sp));
  return n;
}

// Index i in a pointer list and in its home list means the same unit, so both must grow together.
// The pointers do not own the transforms and hold only while the nodes live.
struct Battle {
  std::vector<RectTransform*> monsters, shots;
  std::vector<Vec2> monster_home, shot_home;
};

// The board under the HUD: background, towers, monsters, shots (drawn in that order).
Battle BuildBattle(Node* canvas) {
  Battle b;
  Node* board = Box("Board", canvas, {0, 0}, {0, 0});
  board->GetComponent<RectTransform>()->StretchToFill();
  Node* bg = SpriteBox("Background", board, {0, 0}, {0, 0}, MakeSprite(1280, 720, 90, 140, 70, true));
  bg->GetComponent<RectTransform>()->StretchToFill();
  auto tower = MakeSprite(80, 80, 160, 150, 140, false);
  for (int i = 0; i < 60; ++i)
    SpriteBox("Tower" + std::to_string(i), board, {float(i % 12) * 100 - 550, float(i / 12) * 130 - 280}, {80, 80}, tower);
  auto monster = MakeSprite(64, 64, 200, 60, 60, false);
  for (int i = 0; i < 100; ++i) {
    Vec2 home{float(i % 20) * 62 - 590, float(i / 20) * 140 - 300};
    Node* n = SpriteBox("Monster" + std::to_string(i), board, home, {64, 64}, monster);
    b.monsters.push_back(n->GetComponent<RectTransform>());
    b.monster_home.push_back(home);
  }
  auto shot = MakeSprite(16, 16, 255, 230, 120, false);
  for (int i = 0; i < 50; ++i) {
    Vec2 home{float(i % 10) * 120 - 540, float(i / 10) * 130 - 250};
    Node* n = SpriteBox("Shot" + std::to_string(i), board, home, {16, 16}, shot);
    b.shots.push_back(n->GetComponent<RectTransform>());
    b.shot_home.push_back(home);
  }
  return b;
}

// Monsters walk and shots fly a little each frame, as in a battle.
void MoveBattle(Battle& b, int frame) {
  // Positions come from home and the frame number, not from the last position, so nothing drifts.
  // Adding i puts neighbours out of step: frame 25, i = 3 gives an offset of (25, 8).
  for (std::size_t i = 0; i < b.monsters.size(); ++i)
    b.monsters[i]->SetAnchoredPosition(b.monster_home[i] + Vec2{float(frame % 60), float((frame + int(i)) % 20)});
  // Shots repeat every 30 frames and get at most (87, 58) away from home.
  for (std::size_t i = 0; i < b.shots.size(); ++i)
    b.shots[i]->SetAnchoredPosition(b.shot_home[i] + Vec2{float(frame % 30) * 3, float(frame % 30) * 2});
}

void BM_UiFrame(benchmark::State& state) {
  // The engine is declared before the UiRuntime that is given it, so it is destroyed after it.
  Engine engine;
  UiRuntime ui(engine, render::SdlRenderer::CreateOffscreen(1280, 720));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  BuildHud(canvas);
  engine.StepFrames(2);  // fonts and textures made once
  // This read gets the warm-up frames drawn before timing starts.
  ui.Renderer().ReadPixel(0, 0);
  // A pixel read after each frame, so that each is drawn (offscreen frames nobody reads are not).
  for (auto _ : state) {
    engine.StepFrames(1);
    benchmark::DoNotOptimize(ui.Renderer().ReadPixel(640, 360));
  }
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

void BM_BattleFrame(benchmark::State& state) {
  Engine engine;
  UiRuntime ui(engine, render::SdlRenderer::CreateOffscreen(1280, 720));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  // The board goes in before the HUD, so the HUD's nodes are later siblings and come on top.
  Battle battle = BuildBattle(canvas);
  BuildHud(canvas);
  engine.StepFrames(2);
  ui.Renderer().ReadPixel(0, 0);
  int frame = 0;
  for (auto _ : state) {
    // Moving is part of the timed work, so each frame has 150 changed positions to deal with.
    MoveBattle(battle, ++frame);
    engine.StepFrames(1);
    benchmark::DoNotOptimize(ui.Renderer().ReadPixel(640, 360));
  }
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

void BM_RaycastAll(benchmark::State& state) {
  Engine engine;
  // Hit testing needs no pixels, so a NullRenderer will do; the single step below puts the HUD
  // through one frame first.
  UiRuntime ui(engine, std::make_unique<render::NullRenderer>(1280, 720));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  BuildHud(canvas);
  engine.StepFrames(1);
  for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastAll({640, 360}));
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
