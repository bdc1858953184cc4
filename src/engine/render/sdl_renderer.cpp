/*
 * Draws the renderer's primitives with SDL, either into a memory surface through SDL's software
 * renderer or into a window. A frame runs from BeginFrame, which lifts the clip and resets the
 * call count, through the draws to EndFrame, which presents a window and frees copies of dead
 * textures. DrawTexture and FillQuad skip quads out of view, use rectangle calls for upright ones
 * and two triangles for the rest. The clip and blend modes are mirrored in members, so these must
 * change together with SDL's own state.
 */
#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/settings.h"
#include "engine/log/log.h"

namespace engine::render {
namespace {

SDL_Color ToSdl(Color c) {
  return {Color::Byte(c.r), Color::Byte(c.g), Color::Byte(c.b), Color::Byte(c.a)};
}

// Red goes in the top byte and alpha in the lowest, the layout SurfacePixel returns: 255, 128, 0,
// 255 packs to 0xFF8000FF.
std::uint32_t Packed(SDL_Color c) {
  return (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
}

std::uint32_t SurfacePixel(SDL_Surface* s, int x, int y) {
  // A null surface or a point outside it reads as 0, so callers need no checks of their own.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  Uint32 v = 0;
  SDL_memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | a;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int w, int h) {
  // Owned from the start, so each early return below releases what was already made through the
  // destructor.
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!r->target_) {
    log::Error(std::string("renderer: cannot make an offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (!r->renderer_) {
    log::Error(std::string("renderer: no software renderer: ") + SDL_GetError());
    return nullptr;
  }
  // SetDrawBlend skips calls that match `draw_blend_`, so the mode set here has to agree with that
  // member's initial value.
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindow(const std::string& title, int w, int h) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::Error(std::string("renderer: no video: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!r->window_) {
    log::Error(std::string("renderer: cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  const Quality asked = Quality::Resolve(Settings().render);
  const Uint32 vsync = asked.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  // Falls back to software with the same vsync request when no accelerated renderer can be made.
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE | vsync);
  if (!r->renderer_) {
    log::Error(std::string("renderer: no renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  // Asked again once made: a software window takes it only so, and only then says what it does.
  SDL_RenderSetVSync(r->renderer_, asked.vsync ? 1 : 0);
  SDL_RendererInfo info{};
  r->quality_ = asked;
  // Read back from the renderer, so the reported quality is what it does rather than what was
  // asked.
  r->quality_.vsync = SDL_GetRendererInfo(r->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  return r;
}

// Textures belong to the renderer, and the renderer draws into the surface or window, so they are
// released in that order.
SdlRenderer::~SdlRenderer() {
  for (auto& [id, u] : uploaded_)
    if (u.tex) SDL_DestroyTexture(u.tex);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  if (window_) SDL_DestroyWindow(window_);
}

int SdlRenderer::Width() const {
  int w = 0, h = 0;
  // Asked anew on each call, so a resized window is followed; 0 without a renderer.
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderer::Height() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlRenderer::BeginFrame(Color clear) {
  draw_calls_ = 0;
  // The clip is lifted before clearing because FillOpaqueDirect honours `clip_` and would
  // otherwise fill only the old clip area.
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_.reset();
  SDL_Color c = ToSdl(clear);
  if (c.a == 255 && FillOpaqueDirect({0, 0, float(Width()), float(Height())}, Packed(c))) return;
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

void SdlRenderer::SetClip(const std::optional<RectF>& clip) {
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    return;
  }
  // Rounded outwards so partly covered pixels stay drawable: x 10.4 with width 5 becomes 10 to 16.
  int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
  int x1 = static_cast<int>(std::ceil(clip->Right())), y1 = static_cast<int>(std::ceil(clip->Bottom()));
  SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // nothing visible, but still a clip
  SDL_RenderSetClipRect(renderer_, &r);
  // Kept for OutOfView and FillOpaqueDirect, which do their own clipping.
  clip_ = std::array<int, 4>{r.x, r.y, r.w, r.h};
}

// True means the fill is dealt with, even when nothing of it was visible; false tells the caller
// to draw through SDL.
bool SdlRenderer::FillOpaqueDirect(const RectF& box, std::uint32_t rgba) {
  if (!target_ || window_ || target_->format->BytesPerPixel != 4) return false;
  // The rectangle SDL's software renderer would fill: each of x, y, w, h truncated.
  SDL_Rect r{static_cast<int>(box.x), static_cast<int>(box.y), std::max(1, static_cast<int>(box.w)),
             std::max(1, static_cast<int>(box.h))};
  SDL_Rect bounds{0, 0, target_->w, target_->h}, area;
  if (clip_) {
    const SDL_Rect cr{(*clip_)[0], (*clip_)[1], (*clip_)[2], (*clip_)[3]};
    if (!SDL_IntersectRect(&bounds, &cr, &bounds)) return true;
  }
  if (!SDL_IntersectRect(&r, &bounds, &area)) return true;
  // SDL may still hold queued draws; they must reach the surface before the direct write, or they
  // would land on top of it.
  SDL_RenderFlush(renderer_);
  // Plain stores: SDL's fill streams past the cache, and the blends drawn next read it back.
  const Uint32 px = SDL_MapRGBA(target_->format, rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff);
  auto* base = static_cast<std::uint8_t*>(target_->pixels);
  for (int y = area.y; y < area.y + area.h; ++y) {
    // The pitch is in bytes, so the row is found on the byte pointer, and only then is `area.x`
    // added in pixels.
    auto* row = reinterpret_cast<Uint32*>(base + static_cast<std::size_t>(y) * target_->pitch) + area.x;
    std::fill_n(row, area.w, px);
  }
  return true;
}

bool SdlRenderer::OutOfView(const Quad& q) const {
  // A rotated quad is judged by its bounding box, so it may be kept although no part of it shows,
  // but not the reverse.
  const RectF b = q.Bounds();
  float x0 = 0, y0 = 0, x1 = static_cast<float>(Width()), y1 = static_cast<float>(Height());
  if (clip_) {
    x0 = std::max(x0, float((*clip_)[0]));
    y0 = std::max(y0, float((*clip_)[1]));
    x1 = std::min(x1, float((*clip_)[0] + (*clip_)[2]));
    y1 = std::min(y1, float((*clip_)[1] + (*clip_)[3]));
  }
  // A pixel to spare: SDL rounds the edges its own way.
  return x1 <= x0 || y1 <= y0 || b.Right() + 1 <= x0 || b.x - 1 >= x1 || b.Bottom() + 1 <= y0 || b.y - 1 >= y1;
}

void SdlRenderer::SetDrawBlend(bool blend) {
  if (blend == draw_blend_) return;
  draw_blend_ = blend;
  SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

// The result points into `uploaded_`, so it must not be kept past a call that can erase the entry:
// a later Upload of the same texture or EndFrame.
SdlRenderer::Uploaded* SdlRenderer::Upload(const Texture& tex) {
  auto it = uploaded_.find(tex.Id());
  if (it != uploaded_.end() && it->second.version == tex.Version()) return &it->second;
  // The copy is of an older version, so it is destroyed and built again from the current surface.
  if (it != uploaded_.end()) {
    SDL_DestroyTexture(it->second.tex);
    uploaded_.erase(it);
  }
  if (!tex.Surface()) return nullptr;
  // Offscreen, the copy is kept in the target's own format: SDL's software blits between equal
  // formats take its fast paths, other pairs convert every pixel of every draw.
  SDL_Surface* same = target_ ? SDL_ConvertSurfaceFormat(tex.Surface(), target_->format->format, 0) : nullptr;
  // Without a converted copy, in a window or after a failed conversion, the original surface is
  // uploaded.
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, same ? same : tex.Surface());
  if (same) SDL_FreeSurface(same);
  if (!t) {
    log::Error(std::string("renderer: texture upload failed: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  static constexpr SDL_ScaleMode kScale[] = {SDL_ScaleModeNearest, SDL_ScaleModeLinear, SDL_ScaleModeBest};
  // The index stays within the table because Quality::Resolve clamps it to 0..2.
  SDL_SetTextureScaleMode(t, kScale[quality_.anti_aliasing]);
  Uploaded& u = uploaded_[tex.Id()];
  // The final `true` records the blend mode set just above, which DrawTexture compares before
  // changing it.
  u = {t, tex.Token(), tex.Version(), true};
  return &u;
}

void SdlRenderer::DrawTexture(const Texture& tex, const RectF& src, const Quad& dst, Color tint) {
  // Tested before Upload, so a texture that is not visible costs no upload.
  if (tint.a <= 0 || src.Empty() || OutOfView(dst)) return;
  Uploaded* u = Upload(tex);
  if (!u) return;
  SDL_Texture* t = u->tex;
  ++draw_calls_;
  SDL_Color c = ToSdl(tint);
  // Blending changes nothing where the texture and the tint are opaque.
  const bool blend = c.a != 255 || !tex.Opaque();
  if (blend != u->blend) {
    u->blend = blend;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  }
  RectF box;
  if (dst.AxisAligned(&box)) {
    if (box.Empty()) return;
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    // SDL_RenderCopyF takes a whole-pixel source but a fractional destination, so only the source
    // is rounded.
    SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
               static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
    SDL_FRect d{box.x, box.y, box.w, box.h};
    SDL_RenderCopyF(renderer_, t, &s, &d);
    return;
  }
  // SDL_RenderGeometry wants texture coordinates from 0 to 1: x 16 in a 64 pixel wide texture
  // becomes 0.25.
  float iw = 1.0f / tex.Width(), ih = 1.0f / tex.Height();
  float u0 = src.x * iw, v0 = src.y * ih, u1 = src.Right() * iw, v1 = src.Bottom() * ih;
  // The tint travels in the vertex colours here, so modulation left by an upright draw is set back
  // to neutral.
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_Vertex v[4] = {
      {{dst.p[0].x, dst.p[0].y}, c, {u0, v0}},
      {{dst.p[1].x, dst.p[1].y}, c, {u1, v0}},
      {{dst.p[2].x, dst.p[2].y}, c, {u1, v1}},
      {{dst.p[3].x, dst.p[3].y}, c, {u0, v1}},
  };
  // Two triangles sharing the diagonal from top-left to bottom-right.
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, t, v, 4, idx, 6);
}

void SdlRenderer::FillQuad(const Quad& dst, Color color) {
  if (color.a <= 0 || OutOfView(dst)) return;
  ++draw_calls_;
  SDL_Color c = ToSdl(color);
  RectF box;
  if (dst.AxisAligned(&box)) {
    if (box.Empty()) return;  // a zero-width fill (a bar at 0%) would still draw one pixel column
    // Only opaque colours may be stored directly, since the direct fill replaces pixels without
    // blending.
    if (c.a == 255 && FillOpaqueDirect(box, Packed(c))) return;
    SetDrawBlend(c.a != 255);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_FRect d{box.x, box.y, box.w, box.h};
    SDL_RenderFillRectF(renderer_, &d);
    return;
  }
  SDL_Vertex v[4] = {
      {{dst.p[0].x, dst.p[0].y}, c, {0, 0}},
      {{dst.p[1].x, dst.p[1].y}, c, {0, 0}},
      {{dst.p[2].x, dst.p[2].y}, c, {0, 0}},
      {{dst.p[3].x, dst.p[3].y}, c, {0, 0}},
  };
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SetDrawBlend(c.a != 255);
  SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void SdlRenderer::FillWithHole(const RectF& whole, Color color, PointF center, float radius) {
  // Only the rows and columns on the target are drawn: a mask stretched far past the screen
  // costs no more than one that fits it, and its edges stay within int range.
  const RectF area = RectF::Intersect(whole, RectF{0, 0, static_cast<float>(Width()), static_cast<float>(Height())});
  if (color.a <= 0 || area.Empty()) return;
  ++draw_calls_;
  SDL_Color c = ToSdl(color);
  SetDrawBlend(c.a != 255);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  // One span or two per pixel row, on whole pixels so neighbouring spans meet.
  std::vector<SDL_Rect> spans;
  int x0 = static_cast<int>(std::floor(area.x)), x1 = static_cast<int>(std::ceil(area.Right()));
  int y0 = static_cast<int>(std::floor(area.y)), y1 = static_cast<int>(std::ceil(area.Bottom()));
  spans.reserve(static_cast<std::size_t>(std::max(0, y1 - y0)) * 2);
  for (int y = y0; y < y1; ++y) {
    // Each row is tested at its pixel centre.
    float dy = (y + 0.5f) - center.y;
    if (radius <= 0 || std::fabs(dy) >= radius) {
      spans.push_back({x0, y, x1 - x0, 1});
      continue;
    }
    // Half the width of the hole on this row. With radius 5, centre 20, 7.5 and y 10, dy is 3 and
    // dx is 4, so the hole runs from 16 to 24.
    float dx = std::sqrt(radius * radius - dy * dy);
    // Clamping handles a hole beside the area: both ends meet at one edge, leaving a single full
    // span. The spans of a row never overlap, so a translucent colour is not blended twice.
    int l = std::clamp(static_cast<int>(std::lround(center.x - dx)), x0, x1);
    int r = std::clamp(static_cast<int>(std::lround(center.x + dx)), x0, x1);
    if (l > x0) spans.push_back({x0, y, l - x0, 1});
    if (r < x1) spans.push_back({r, y, x1 - r, 1});
  }
  if (!spans.empty()) SDL_RenderFillRects(renderer_, spans.data(), static_cast<int>(spans.size()));
}

void SdlRenderer::EndFrame() {
  if (window_) SDL_RenderPresent(renderer_);
  DropDeadTextures();
}

// A texture's owner may die at any time; its copy is freed here, once the token held in `alive`
// has expired.
void SdlRenderer::DropDeadTextures() {
  for (auto it = uploaded_.begin(); it != uploaded_.end();) {
    if (it->second.alive.expired()) {
      SDL_DestroyTexture(it->second.tex);
      it = uploaded_.erase(it);
    } else {
      ++it;
    }
  }
}

// The caller frees the returned surface; null means the pixels could not be read.
SDL_Surface* SdlRenderer::ReadFrame() {
  int w = Width(), h = Height();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlRenderer::WritePng(const std::string& path) {
  // Offscreen the target itself is saved and must not be freed; only a copy made by ReadFrame is.
  SDL_Surface* s = target_;
  bool owned = false;
  if (!s) {
    s = ReadFrame();
    owned = true;
  }
  if (!s) {
    log::Error(std::string("screenshot: cannot read the frame: ") + SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
  if (owned) SDL_FreeSurface(s);
  return ok;
}

std::uint32_t SdlRenderer::PixelAt(int x, int y) {
  if (target_) return SurfacePixel(target_, x, y);
  // A window's whole frame is read back for one pixel, so many calls are slow. A failed read gives
  // 0 through SurfacePixel.
  SDL_Surface* s = ReadFrame();
  std::uint32_t v = SurfacePixel(s, x, y);
  if (s) SDL_FreeSurface(s);
  return v;
}

}  // namespace engine::render
