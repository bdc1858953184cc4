// One UI frame (layout, event system, drawing into the offscreen software
// target) of a HUD-sized canvas: 300 images, 60 texts with outlines, a
// scrolled list of 40 rows under a mask.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/sdl_renderer.h"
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

Node* Box(const std::string& name, Node* parent, Vec2 pos, Vec2 size) {
  auto* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return n;
}

void BuildHud(Node* canvas) {
  for (int i = 0; i < 300; ++i) {
    Node* n = Box("I" + std::to_string(i), canvas, {float(i % 20) * 60 - 600, float(i / 20) * 45 - 340}, {50, 40});
    n->AddComponent<Image>()->SetColor({0.2f + (i % 7) * 0.1f, 0.5f, 0.7f, 1});
  }
  for (int i = 0; i < 60; ++i) {
    Node* n = Box("T" + std::to_string(i), canvas, {float(i % 6) * 200 - 500, float(i / 6) * 60 - 300}, {180, 40});
    auto* t = n->AddComponent<Text>();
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
  Node* content = Box("Content", vp, {0, 0}, {300, 0});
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

void BM_UiFrame(benchmark::State& state) {
  Engine engine;
  UiRuntime ui(engine, render::SdlRenderer::CreateOffscreen(1280, 720));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  BuildHud(canvas);
  engine.StepFrames(2);  // fonts and textures made once
  ui.Renderer().ReadPixel(0, 0);
  // A pixel read after each frame, so that each is drawn (offscreen frames nobody reads are not).
  for (auto _ : state) {
    engine.StepFrames(1);
    benchmark::DoNotOptimize(ui.Renderer().ReadPixel(640, 360));
  }
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

void BM_RaycastAll(benchmark::State& state) {
  Engine engine;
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
