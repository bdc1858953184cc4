#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine::render {

// SDL's 2D renderer, drawing into a window or (headless) into an offscreen
// surface with the software renderer.
class SdlRenderer final : public Renderer {
 public:
  // Offscreen target of w x h pixels; works with SDL_VIDEODRIVER=dummy.
  static std::unique_ptr<SdlRenderer> CreateOffscreen(int w, int h);
  // A window (SDL video must be available); null with a logged reason otherwise.
  static std::unique_ptr<SdlRenderer> CreateWindow(const std::string& title, int w, int h);
  ~SdlRenderer() override;

  int Width() const override;
  int Height() const override;
  void BeginFrame(Color clear) override;
  void SetClip(const std::optional<RectF>& clip) override;
  void DrawTexture(const Texture& tex, const RectF& src, const Quad& dst, Color tint) override;
  void FillQuad(const Quad& dst, Color color) override;
  void FillWithHole(const RectF& area, Color color, PointF center, float radius) override;
  void EndFrame() override;

  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Handle() const { return renderer_; }

 protected:
  bool WritePng(const std::string& path) override;
  std::uint32_t PixelAt(int x, int y) override;
  void FrameDeferred() override { DropDeadTextures(); }

 private:
  SdlRenderer() = default;
  struct Uploaded;
  Uploaded* Upload(const Texture& tex);
  SDL_Surface* ReadFrame();
  void DropDeadTextures();
  // Opaque fills and sprites are drawn without blending: the same pixels at a fraction of the
  // cost in the software renderer.
  void SetDrawBlend(bool blend);
  // Nothing of the quad falls inside the target and its clip.
  bool OutOfView(const Quad& q) const;
  // An opaque upright fill written straight into the offscreen target (false: not offscreen).
  bool FillOpaqueDirect(const RectF& box, std::uint32_t rgba);

  SDL_Window* window_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen only
  SDL_Renderer* renderer_ = nullptr;
  struct Uploaded {
    SDL_Texture* tex = nullptr;
    std::weak_ptr<void> alive;
    std::uint64_t version = 0;
    bool blend = true;
  };
  std::unordered_map<std::uint64_t, Uploaded> uploaded_;
  bool draw_blend_ = true;
  std::optional<std::array<int, 4>> clip_;  // x, y, w, h: what SetClip gave SDL
};

}  // namespace engine::render
