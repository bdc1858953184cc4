#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/color.h"
#include "engine/render/geometry.h"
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

  // The last drawn frame as a PNG file; false (logged) when it cannot be written.
  virtual bool SavePng(const std::string& path) = 0;
  // RGBA of one pixel of the last frame; 0 where nothing can be read.
  virtual std::uint32_t ReadPixel(int x, int y) = 0;

  // Primitive calls since BeginFrame (tests and the frame statistics).
  int DrawCalls() const { return draw_calls_; }

 protected:
  int draw_calls_ = 0;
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
  bool SavePng(const std::string&) override { return false; }
  std::uint32_t ReadPixel(int, int) override { return 0; }

 private:
  int w_, h_;
};

}  // namespace engine::render
