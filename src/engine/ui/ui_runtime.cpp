#include "engine/ui/ui_runtime.h"

#include <algorithm>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/node.h"
#include "engine/input/pointer.h"
#include "engine/log/log.h"
#include "engine/render/font.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/world_pass.h"
#include "engine/tween/install.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {
UiRuntime* g_current = nullptr;

// An image whose rectangle (with a pixel to spare for rounding) lies wholly outside what can be
// drawn (the screen and its masks) draws nothing: it is not drawn at all. Images with effects,
// hole masks and texts (which can run past their rectangle) are always drawn.
bool ImageOutside(const CanvasItem& it, const render::RectF& view) {
  auto* img = dynamic_cast<const Image*>(it.graphic);
  if (!img || img->HasPendingSprite()) return false;  // drawing takes the sprite once it is there
  const auto& mat = img->GetMaterial();
  if (mat && mat->GetShader() == render::Shader::HoleMask) return false;
  const Node* n = img->GetNode();
  auto* rt = img->GetRectTransform();
  if (!n || !rt || n->GetComponent<Shadow>()) return false;
  auto c = rt->GetWorldCorners();
  float l = c[0].x, r = c[0].x, b = c[0].y, t = c[0].y;
  for (auto& p : c) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    b = std::min(b, p.y);
    t = std::max(t, p.y);
  }
  const float top = Screen::Height() - t, bottom = Screen::Height() - b;
  render::RectF area = view;
  if (it.clip) area = render::RectF::Intersect(area, *it.clip);
  return r + 1 <= area.x || l - 1 >= area.Right() || bottom + 1 <= area.y || top - 1 >= area.Bottom() ||
         area.Empty();
}
// Live runtimes in the order they were made: when the current one ends, the newest left takes over.
std::vector<UiRuntime*>& LiveRuntimes() {
  static std::vector<UiRuntime*> live;
  return live;
}
}  // namespace

void RegisterComponents() {
  auto& r = ComponentRegistry::Global();
  if (r.Has("RectTransform")) return;
  r.Register<RectTransform>("RectTransform");
  r.Register<Canvas>("Canvas");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<Image>("Image");
  r.Register<Text>("Text");
  r.Register<Shadow>("Shadow");
  r.Register<Outline>("Outline");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
  r.Register<InputField>("InputField");
  r.Register<ScrollRect>("ScrollRect");
  r.Register<Mask>("Mask");
  r.Register<RectMask2D>("RectMask2D");
  r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.Register<GridLayoutGroup>("GridLayoutGroup");
  r.Register<ContentSizeFitter>("ContentSizeFitter");
  r.Register<LayoutElement>("LayoutElement");
}

UiRuntime::UiRuntime(Engine& engine, std::unique_ptr<render::Renderer> renderer)
    : engine_(engine), renderer_(std::move(renderer)) {
  if (!renderer_) renderer_ = std::make_unique<render::NullRenderer>();
  RegisterComponents();
  LiveRuntimes().push_back(this);
  g_current = this;
  SyncScreen();
  input::Install(engine_);
  engine_.AddFrameSystem(Phase::Input, this, [this] { SyncScreen(); });
  EventSystem::Install(engine_);
  tween::Install(engine_);
  engine_.SetRenderer(this);
  renderer_->SetDeferredDraw([this] { DrawCanvases(); });
}

UiRuntime::~UiRuntime() {
  if (engine_.Renderer() == this) engine_.SetRenderer(nullptr);
  engine_.RemoveFrameSystems(this);
  EventSystem::Uninstall(engine_);
  tween::Uninstall(engine_);
  input::Uninstall(engine_);
  std::erase(LiveRuntimes(), this);
  if (g_current == this) g_current = LiveRuntimes().empty() ? nullptr : LiveRuntimes().back();
}

UiRuntime* UiRuntime::Current() { return g_current; }

bool UiRuntime::HasWindow() const {
  auto* sdl = dynamic_cast<render::SdlRenderer*>(renderer_.get());
  return sdl && sdl->Window();
}

void UiRuntime::SyncScreen() {
  Screen::SetSize(renderer_->Width(), renderer_->Height());
  input::SetScreenHeight(renderer_->Height());
}

void UiRuntime::RenderFrame() {
  SyncScreen();
  RunLayout();
  if (HasWindow()) {
    DrawCanvases();
  } else {
    renderer_->DeferFrame();
  }
}

// Draws what the last layout placed, without laying out again: a put-off frame drawn at its
// first read shows the scene as its frame left it (and any change made since by hand).
void UiRuntime::DrawCanvases() {
  render::Renderer& r = *renderer_;
  r.BeginFrame(clear_color);
  render::DrawWorld(r);  // the world below every canvas
  for (Canvas* c : Canvas::Active()) {
    auto items = CollectGraphics(*c);
    const render::RectF view{0, 0, static_cast<float>(r.Width()), static_cast<float>(r.Height())};
    for (auto& it : items) {
      if (!it.visible || ImageOutside(it, view)) continue;
      r.SetClip(it.clip);
      DrawContext ctx{r, Screen::Height(), it.alpha, c};
      it.graphic->Draw(ctx);
    }
    r.SetClip(std::nullopt);
  }
  r.EndFrame();
  render::Fonts::EndFrame();
}

bool UiRuntime::SaveScreenshot(const std::string& path) { return renderer_->SavePng(path); }

}  // namespace engine::ui
