#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/render/color.h"
#include "engine/render/geometry.h"
#include "engine/render/quality.h"
#include "engine/render/texture.h"

namespace engine::render {

// Drawing primitives in target pixels (origin top-left, y down). The UI walks
// its canvases and calls these in drawing order.
class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual void BeginFrame(Color clear) = 0;
  // Drawing is limited to `clip` (in pixels) until the next call; nullopt lifts it.
  virtual void SetClip(const std::optional<RectF>& clip) = 0;
  // `src` is in texture pixels; the texture is tinted by `tint` (alpha included).
  virtual void DrawTexture(const Texture& tex, const RectF& src, const Quad& dst, Color tint) = 0;
  virtual void FillQuad(const Quad& dst, Color color) = 0;
  // Fills `area` with `color` except a disc of `radius` around `center`.
  virtual void FillWithHole(const RectF& area, Color color, PointF center, float radius) = 0;
  // Shows the frame (window) or keeps it for capture (offscreen).
  virtual void EndFrame() = 0;

  // Reading the frame. A frame whose drawing was put off (DeferFrame) is drawn first, so every
  // reader sees the last frame, drawn or not.
  // The last frame as a PNG file; false (logged) when it cannot be written.
  bool SavePng(const std::string& path) {
    DrawDeferred();
    return WritePng(path);
  }
  // RGBA of one pixel of the last frame; 0 where nothing can be read.
  std::uint32_t ReadPixel(int x, int y) {
    DrawDeferred();
    return PixelAt(x, y);
  }
  // Primitive calls of the last frame (tests and the frame statistics).
  int DrawCalls() {
    DrawDeferred();
    return draw_calls_;
  }

  // The quality this target draws with: the settings in force when it was made, as far as it
  // honours them (only a window can wait for the display).
  const Quality& InForce() const { return quality_; }

  // Offscreen frames that nothing reads are not drawn. The owner sets once how a put-off frame
  // is drawn, and calls DeferFrame instead of drawing; the first read draws it.
  void SetDeferredDraw(std::function<void()> draw) { deferred_draw_ = std::move(draw); }
  void DeferFrame() {
    deferred_ = true;
    FrameDeferred();
  }
  bool HasDeferredFrame() const { return deferred_; }
  void DrawDeferred() {
    if (!deferred_) return;
    deferred_ = false;
    if (deferred_draw_) deferred_draw_();
  }

 protected:
  virtual bool WritePng(const std::string& path) = 0;
  virtual std::uint32_t PixelAt(int x, int y) = 0;
  // A frame was put off (a chance to drop what the drawn ones would have dropped).
  virtual void FrameDeferred() {}

  int draw_calls_ = 0;
  Quality quality_ = Quality::Resolve(Settings().render).WithoutVsync();

 private:
  bool deferred_ = false;
  std::function<void()> deferred_draw_;
};

// Draws nothing; keeps a size so layout and hit tests work in tests.
class NullRenderer final : public Renderer {
 public:
  NullRenderer(int w = 1280, int h = 720) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void Resize(int w, int h) { w_ = w, h_ = h; }
  void BeginFrame(Color) override { draw_calls_ = 0; }
  void SetClip(const std::optional<RectF>&) override {}
  void DrawTexture(const Texture&, const RectF&, const Quad&, Color) override { ++draw_calls_; }
  void FillQuad(const Quad&, Color) override { ++draw_calls_; }
  void FillWithHole(const RectF&, Color, PointF, float) override { ++draw_calls_; }
  void EndFrame() override {}

 protected:
  bool WritePng(const std::string&) override { return false; }
  std::uint32_t PixelAt(int, int) override { return 0; }

 private:
  int w_, h_;
};

}  // namespace engine::render
