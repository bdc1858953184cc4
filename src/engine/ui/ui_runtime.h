#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"

namespace engine::ui {

// Registers the UI components under their template names: RectTransform,
// Canvas, CanvasGroup, Image, Text, Outline, Shadow, Button, Slider,
// InputField, ScrollRect, Mask, RectMask2D, HorizontalLayoutGroup,
// VerticalLayoutGroup, GridLayoutGroup, ContentSizeFitter, LayoutElement.
// Safe to call more than once.
void RegisterComponents();

// The UI of one engine: pointer and keyboard input in the input phase, the
// event system in the UI event phase, tweens in the tween phase, and the
// canvases drawn by `renderer` in the render phase.
//
//   engine::Engine engine;
//   engine::ui::UiRuntime ui(engine, engine::render::SdlRenderer::CreateOffscreen(1280, 720));
//   ... engine.Step(1.0); ui.SaveScreenshot("frame.png");
class UiRuntime : public FrameRenderer {
 public:
  UiRuntime(Engine& engine, std::unique_ptr<render::Renderer> renderer);
  ~UiRuntime() override;
  UiRuntime(const UiRuntime&) = delete;

  static UiRuntime* Current();

  render::Renderer& Renderer() { return *renderer_; }
  Engine& GetEngine() { return engine_; }
  // Background of every frame.
  Color clear_color = Color::Black();

  // The render phase: lays the canvases out and draws them. Into a window every frame;
  // offscreen, the drawing is put off until something reads the frame (a screenshot, a pixel
  // read), since most headless frames are never looked at.
  void RenderFrame() override;
  bool HasWindow() const override;
  // The last frame as a PNG; false (logged) when it cannot be written.
  bool SaveScreenshot(const std::string& path);

 private:
  void SyncScreen();
  void DrawCanvases();
  Engine& engine_;
  std::unique_ptr<render::Renderer> renderer_;
};

}  // namespace engine::ui
