/*
 * Holds decoded images as RGBA32 surfaces, whatever format they came in. The factories make an SDL
 * surface and hand it to the constructor, which converts it, takes a fresh id and works out the
 * size and opacity. Pixel reads and the gray copy then rely on four bytes per pixel.
 */
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>

#include "engine/log/log.h"

namespace engine::render {
namespace {
std::atomic<std::uint64_t> g_next_id{1};

// Consumes its argument: the input is returned as is or freed after conversion, so the caller
// keeps only the result, which is null if conversion fails.
SDL_Surface* ToRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}

// Every alpha byte of an RGBA32 surface is 255.
bool AllOpaque(const SDL_Surface* s) {
  if (!s) return false;
  const auto* pixels = static_cast<const std::uint8_t*>(s->pixels);
  // RGBA32 is R, G, B, A in memory order on every byte order.
  for (int y = 0; y < s->h; ++y) {
    // Rows are stepped by pitch, since SDL may pad them beyond w * 4 bytes; the + 3 lands on
    // alpha.
    const std::uint8_t* a = pixels + y * s->pitch + 3;
    for (int x = 0; x < s->w; ++x, a += 4)
      if (*a != 255) return false;
  }
  return true;
}
}  // namespace

// A null or unconvertible surface still gives an object, with size 0 and a null Surface(), which
// the loading factories check for.
Texture::Texture(SDL_Surface* surface)
    : surface_(ToRgba(surface)), id_(g_next_id++), token_(std::make_shared<int>(0)) {
  if (surface_) {
    width_ = surface_->w;
    height_ = surface_->h;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    opaque_ = AllOpaque(surface_);
  }
}

void Texture::Touch() {
  ++version_;
  opaque_ = AllOpaque(surface_);
}

Texture::~Texture() {
  if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::FromImageBytes(std::span<const std::uint8_t> bytes,
                                                 const std::string& what) {
  if (bytes.empty()) {
    log::Error("texture: " + what + " is empty");
    return nullptr;
  }
  // The stream borrows the bytes without copying; the 1 passed to IMG_Load_RW closes it even when
  // decoding fails.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) {
    log::Error("texture: cannot read " + what + ": " + IMG_GetError());
    return nullptr;
  }
  auto t = std::make_shared<Texture>(s);
  if (!t->Surface()) return nullptr;
  return t;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    log::Error("texture: cannot read " + path + ": " + IMG_GetError());
    return nullptr;
  }
  auto t = std::make_shared<Texture>(s);
  if (!t->Surface()) return nullptr;
  return t;
}

std::shared_ptr<Texture> Texture::Solid(int w, int h, std::uint32_t rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  // Red sits in the top byte: 0xFF8000FF is r 255, g 128, b 0, a 255. PixelRGBA packs its result
  // the same way.
  Uint32 px = SDL_MapRGBA(s->format, (rgba >> 24) & 0xff, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff,
                          rgba & 0xff);
  SDL_FillRect(s, nullptr, px);
  return std::make_shared<Texture>(s);
}

std::uint32_t Texture::PixelRGBA(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  Uint32 v;
  SDL_memcpy(&v, row + x * 4, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, surface_->format, &r, &g, &b, &a);
  return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | a;
}

// Built on first call and then reused; if the copy cannot be made the result is null and the next
// call tries again.
const std::shared_ptr<Texture>& Texture::Gray() const {
  if (gray_ || !surface_) return gray_;
  // Converting to the same format still makes a new surface, so the source pixels stay untouched.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
  if (!c) return gray_;
  for (int y = 0; y < c->h; ++y) {
    auto* row = static_cast<std::uint8_t*>(c->pixels) + y * c->pitch;
    for (int x = 0; x < c->w; ++x) {
      Uint32 v;
      SDL_memcpy(&v, row + x * 4, 4);
      Uint8 r, g, b, a;
      SDL_GetRGBA(v, c->format, &r, &g, &b, &a);
      // The weights add up to 1000, so white stays 255; pure red gives 76245 / 1000 = 76.
      auto l = static_cast<Uint8>((299 * r + 587 * g + 114 * b) / 1000);
      v = SDL_MapRGBA(c->format, l, l, l, a);
      SDL_memcpy(row + x * 4, &v, 4);
    }
  }
  gray_ = std::make_shared<Texture>(c);
  return gray_;
}

}  // namespace engine::render
