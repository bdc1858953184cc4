#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Surface;

namespace engine::render {

// An image in memory (RGBA, 8 bits a channel). Renderers upload it on first use
// and keep their copy keyed by `Id()`; the copy is dropped once the texture dies.
class Texture {
 public:
  // Takes ownership of `surface` (converted to RGBA32 when needed).
  explicit Texture(SDL_Surface* surface);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // PNG (or any format SDL_image reads) from memory or a file; null with a logged
  // reason when the bytes are not an image.
  static std::shared_ptr<Texture> FromImageBytes(std::span<const std::uint8_t> bytes,
                                                 const std::string& what = "image");
  static std::shared_ptr<Texture> FromFile(const std::string& path);
  // A solid texture, mostly for tests and placeholders.
  static std::shared_ptr<Texture> Solid(int w, int h, std::uint32_t rgba);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint64_t Id() const { return id_; }
  SDL_Surface* Surface() const { return surface_; }
  // RGBA of one pixel (0 outside).
  std::uint32_t PixelRGBA(int x, int y) const;

  // Desaturated copy (luminance in r, g and b, alpha kept), made once.
  const std::shared_ptr<Texture>& Gray() const;

  // No pixel with alpha below 255: drawn without blending (the same pixels, much cheaper in
  // software). Decided when the texture is made and again at each Touch.
  bool Opaque() const { return opaque_; }

  // Incremented on every pixel change, so renderers re-upload.
  std::uint64_t Version() const { return version_; }
  // Call after changing pixels.
  void Touch();

  // Liveness token that renderers watch to drop their uploaded copies.
  std::weak_ptr<void> Token() const { return token_; }

 private:
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  std::uint64_t id_ = 0;
  std::uint64_t version_ = 0;
  bool opaque_ = false;
  std::shared_ptr<int> token_;
  mutable std::shared_ptr<Texture> gray_;
};

}  // namespace engine::render
