/*
 * Draws sprites and text into the rectangles of their nodes and reads their settings from JSON. A
 * draw works in the node's local units, where y runs up, and goes through the world matrix to
 * pixels, where y runs down, only when its quads are built. EffectCopies turns the effects on a
 * node into a list of offsets and colours that images and texts both walk from the bottom up. An
 * image can hold a sprite name until its atlas exists, and its draw retries the lookup. A text
 * keeps a best-fit size, a layout and a composed texture between draws, each checked against its
 * inputs, so a new input to one of those steps has to join that check.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/settings.h"
#include "engine/log/log.h"
#include "engine/render/compose.h"
#include "engine/render/draw.h"
#include "engine/ui/assets.h"
#include "engine/ui/canvas.h"
#include "engine/ui/json_fields.h"

namespace engine::ui {
namespace {

// The length of the matrix's (a, b) pair, so turning a node does not change the result and
// mirroring does not make it negative. One number stands for both axes, so uneven scaling is not
// reflected.
float WorldScale(const Node& n) {
  Affine2 m = n.WorldMatrix();
  return std::sqrt(m.a * m.a + m.b * m.b);
}

// A local rectangle of `n` as a pixel quad (top-left, top-right, bottom-right, bottom-left).
render::Quad ToQuad(const Node& n, const Rect& r, const DrawContext& ctx) {
  Affine2 m = n.WorldMatrix();
  auto px = [&](float x, float y) { return ctx.ToPixels(m.Apply(Vec3(x, y, 0)).xy()); };
  return {{px(r.x, r.y + r.height), px(r.x + r.width, r.y + r.height), px(r.x + r.width, r.y),
           px(r.x, r.y)}};
}

// `own` already carries the tint and the canvas group alpha, so multiplying by its alpha fades a
// shadow along with its graphic: an effect alpha of 0.5 on a graphic at 0.5 gives 0.25.
Color CopyColor(const EffectCopy& c, Color own) {
  if (!c.color) return own;
  Color e = *c.color;
  if (c.use_graphic_alpha) e.a *= own.a;
  return e;
}

// Kept in the order in which Image::Type declares its values.
const char* const kTypeNames[] = {"Simple", "Sliced", "Tiled", "Filled"};
const char* const kFillNames[] = {"Horizontal", "Vertical"};
// Three rows of three, the same order Text::Draw counts on when it splits the alignment into row
// and column: MiddleRight is 5, so row 1 and column 2.
const char* const kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
const char* const kHWrapNames[] = {"Wrap", "Overflow"};
const char* const kVWrapNames[] = {"Truncate", "Overflow"};
const char* const kStyleNames[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};

}  // namespace

// ---- Graphic

RectTransform* Graphic::GetRectTransform() const { return RectTransform::Of(GetNode()); }

// A duration of zero or less sets the tint at once and also stops a running fade, because StepTint
// takes a zero tint_duration_ as idle. Otherwise the fade starts from the current tint, so
// interrupting one fade with another causes no jump.
void Graphic::CrossFadeColor(Color target, float duration) {
  if (duration <= 0) {
    tint_ = tint_to_ = target;
    tint_duration_ = 0;
    return;
  }
  tint_from_ = tint_;
  tint_to_ = target;
  tint_time_ = 0;
  tint_duration_ = duration;
}

void Graphic::StepTint(float dt) {
  if (tint_duration_ <= 0) return;
  tint_time_ += dt;
  // Capped at 1 so that a long frame lands on the target instead of going past it: with a duration
  // of 0.1 and two steps of 0.06, t is 0.6 and then 1.
  float t = std::min(1.0f, tint_time_ / tint_duration_);
  tint_ = Color::Lerp(tint_from_, tint_to_, t);
  if (t >= 1) tint_duration_ = 0;
}

Color Graphic::DrawColor(const DrawContext& ctx) const {
  Color c = color_ * tint_;
  c.a *= ctx.alpha;
  return c;
}

// raycast_target_ plays no part here, so that check belongs to the caller. A node without a
// RectTransform is not hit.
bool Graphic::Raycast(Vec2 screen) const {
  auto* rt = GetRectTransform();
  return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screen);
}

void Graphic::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "color", color_);
  fields::Get(j, "raycastTarget", raycast_target_);
  std::string mat;
  if (fields::Get(j, "material", mat)) material_ = Materials::Get(mat);
}

// ---- effects

std::vector<EffectCopy> EffectCopies(const Node& node) {
  // The graphic itself, at offset 0 and without a colour of its own, is the starting entry and
  // stays last throughout.
  std::vector<EffectCopy> list{EffectCopy{}};
  for (auto* fx : node.GetComponents<Shadow>()) {
    if (!fx->IsEnabled()) continue;
    // Each effect copies everything gathered so far, earlier effects' copies included, and gives
    // those copies its own colour. One offset followed by an effect with four makes 1, then 2,
    // then 2 + 4 * 2 = 10 entries, and each entry is a draw or a layer later on.
    std::vector<EffectCopy> added;
    for (Vec2 d : fx->Offsets())
      for (const auto& e : list)
        added.push_back({e.offset + d, fx->EffectColor(), fx->UseGraphicAlpha()});
    // The older entries go after the new ones, so they are drawn on top of them.
    added.insert(added.end(), list.begin(), list.end());
    list = std::move(added);
  }
  return list;
}

void Shadow::ReadFields(const nlohmann::json& j) {
  fields::Get(j, "effectColor", effect_color_);
  fields::Get(j, "effectDistance", effect_distance_);
  fields::Get(j, "useGraphicAlpha", use_graphic_alpha_);
}

// ---- Image

void Image::SetFillAmount(float f) { fill_amount_ = std::clamp(f, 0.0f, 1.0f); }

// Atlases are registered once the content is loaded, which can be after the templates that name
// their sprites were read; such a sprite is looked up again when the image is drawn.
void Image::SetSpriteByName(const std::string& atlas, const std::string& name) {
  // Cleared first, so a name that cannot be used leaves neither the old sprite nor an old pending
  // name behind.
  sprite_ = nullptr;
  pending_atlas_.clear();
  pending_sprite_.clear();
  if (atlas.empty() || name.empty()) {
    log::Error("sprite \"" + atlas + "/" + name + "\": expected atlas/sprite");
    return;
  }
  // A missing atlas is no error yet: the names are kept for ResolvePendingSprite. Once the atlas
  // exists, waiting longer would not help, so the lookup below is final.
  if (!SpriteAtlases::Get(atlas)) {
    pending_atlas_ = atlas;
    pending_sprite_ = name;
    return;
  }
  sprite_ = SpriteAtlases::Find(atlas, name);
}

// False means only that the atlas is still missing. After the one lookup it returns true even if
// no sprite was found, and the draw then goes on without one.
bool Image::ResolvePendingSprite() {
  if (pending_sprite_.empty()) return true;
  if (!SpriteAtlases::Get(pending_atlas_)) return false;
  sprite_ = SpriteAtlases::Find(pending_atlas_, pending_sprite_);  // logs a name the atlas lacks, once
  pending_atlas_.clear();
  pending_sprite_.clear();
  // The size could not be taken earlier because it is read from the sprite. The flag is dropped
  // either way, so a later sprite does not resize the rectangle by surprise.
  if (pending_native_size_) SetNativeSize();
  pending_native_size_ = false;
  return true;
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  auto* rt = GetRectTransform();
  if (!rt) return;
  // Axis 0 is the width and axis 1 the height. A sprite 200 wide with a multiplier of 2 takes 100
  // units; the setter keeps the multiplier at 0.01 or more, so this never divides by zero.
  rt->SetSizeWithCurrentAnchors(0, sprite_->Width() / ppu_multiplier_);
  rt->SetSizeWithCurrentAnchors(1, sprite_->Height() / ppu_multiplier_);
}

Vec2 Image::PreferredSize() const {
  if (!sprite_) return {0, 0};
  return {sprite_->Width() / ppu_multiplier_, sprite_->Height() / ppu_multiplier_};
}

void Image::Draw(DrawContext& ctx) {
  // Has to come before the rectangle is read, since resolving the sprite may change the
  // rectangle's size.
  if (!ResolvePendingSprite()) return;
  auto* rt = GetRectTransform();
  Node* n = GetNode();
  if (!rt || !n) return;
  Rect r = rt->GetRect();
  Color own = DrawColor(ctx);
  render::Shader shader = material_ ? material_->GetShader() : render::Shader::Default;

  // This shader has its own path: sprite, type, fill and effects are ignored. The bounding box of
  // the quad is filled, so a rotated node covers more than its rectangle.
  if (shader == render::Shader::HoleMask) {
    // The hole's centre and radius are in the canvas's local units.
    render::RectF area = ToQuad(*n, r, ctx).Bounds();
    render::PointF center{0, 0};
    float radius = 0;
    auto c = material_->GetVector(Settings().materials.hole_center);
    float s = material_->GetFloat(Settings().materials.hole_radius);
    const Node* cn = ctx.canvas ? ctx.canvas->GetNode() : nullptr;
    Affine2 cm = cn ? cn->WorldMatrix() : Affine2{};
    center = ctx.ToPixels(cm.Apply(Vec3(c[0], c[1], 0)).xy());
    // The radius is scaled by the canvas's matrix, not the image's: a radius of 50 on a canvas
    // scaled by 2 becomes 100 pixels.
    radius = s * std::sqrt(cm.a * cm.a + cm.b * cm.b);
    ctx.renderer.FillWithHole(area, own, center, radius);
    return;
  }

  const render::Sprite* sp = sprite_.get();
  // A partial fill trims this local copy, because the sprite behind sprite_ may be shared. `sp`
  // points here afterwards, so it has to outlive the draw loop.
  render::Sprite filled;
  // Shrinks one side of the rectangle to the sprite's proportions and shares out the spare room by
  // the pivot. A square sprite in a 200 x 100 rectangle gets a width of 100, and a pivot of 0.5
  // moves it right by 50, which centres it. The height checks guard the two divisions.
  if (sp && preserve_aspect_ && type_ == Type::Simple && sp->Height() > 0 && r.height > 0) {
    float sa = float(sp->Width()) / sp->Height(), ra = r.width / r.height;
    if (ra > sa) {
      float w = r.height * sa;
      r.x += (r.width - w) * rt->Pivot().x;
      r.width = w;
    } else {
      float h = r.width / sa;
      r.y += (r.height - h) * rt->Pivot().y;
      r.height = h;
    }
  }
  // A full image needs no trimming and an empty one draws nothing. Rectangle and sprite area are
  // cut by the same share, so the picture is uncovered rather than squeezed. Without a sprite only
  // the rectangle is cut.
  if (type_ == Type::Filled && fill_amount_ < 1) {
    if (fill_amount_ <= 0) return;
    if (sp) filled = *sp;
    if (fill_method_ == FillMethod::Horizontal) {
      // At a fill of 0.25 from the right, a rectangle 100 wide keeps 25 and moves by 75, while a
      // sprite 64 wide keeps 16 columns starting 48 further in.
      float w = r.width * fill_amount_;
      if (fill_origin_ == 1) r.x += r.width - w;
      r.width = w;
      if (sp) {
        int sw = static_cast<int>(std::lround(sp->rect.w * fill_amount_));
        if (fill_origin_ == 1) filled.rect.x += sp->rect.w - sw;
        filled.rect.w = sw;
      }
    } else {
      // Origin 0 keeps the bottom, which needs no move in local units but is the end of the
      // sprite's rows: of 40 rows at 0.25, 10 are kept and rect.y moves by 30.
      float h = r.height * fill_amount_;
      if (fill_origin_ == 1) r.y += r.height - h;
      r.height = h;
      if (sp) {
        int sh = static_cast<int>(std::lround(sp->rect.h * fill_amount_));
        if (fill_origin_ == 0) filled.rect.y += sp->rect.h - sh;  // sheet rows run downwards
        filled.rect.h = sh;
      }
    }
    filled.border = {};
    if (sp) sp = &filled;
  }
  bool gray = shader == render::Shader::Grayscale;
  bool sliced = type_ == Type::Sliced;
  // Pixels per unit of sprite border: a world scale of 2 with a multiplier of 4 gives 0.5.
  float border_scale = WorldScale(*n) / ppu_multiplier_;
  for (const auto& copy : EffectCopies(*n)) {
    // The offset is added in local units, before the world matrix, so a shadow turns and scales
    // with its node.
    Rect rr{r.x + copy.offset.x, r.y + copy.offset.y, r.width, r.height};
    render::DrawSprite(ctx.renderer, sp, ToQuad(*n, rr, ctx), CopyColor(copy, own), sliced,
                       border_scale, gray);
  }
}

void Image::ReadFields(const nlohmann::json& j) {
  Graphic::ReadFields(j);
  if (j.is_object() && j.contains("sprite")) {
    const auto& s = j["sprite"];
    // An empty string leaves the current sprite alone.
    if (s.is_string() && !s.get<std::string>().empty()) {
      const std::string both = s.get<std::string>();
      // Only the first slash splits, so "ui/icons/star" is the sprite "icons/star" in the atlas
      // "ui". Without a slash the atlas stays empty, and SetSpriteByName logs that and clears the
      // sprite.
      const auto slash = both.find('/');
      SetSpriteByName(slash == std::string::npos ? std::string() : both.substr(0, slash),
                      slash == std::string::npos ? both : both.substr(slash + 1));
    } else if (s.is_object()) {
      const auto atlas = s.find("atlas"), name = s.find("name");
      SetSpriteByName(atlas != s.end() && atlas->is_string() ? atlas->get<std::string>() : std::string(),
                      name != s.end() && name->is_string() ? name->get<std::string>() : std::string());
    }
  }
  fields::GetEnum(j, "type", type_, kTypeNames);
  fields::GetEnum(j, "fillMethod", fill_method_, kFillNames);
  fields::Get(j, "fillOrigin", fill_origin_);
  float f;
  if (fields::Get(j, "fillAmount", f)) SetFillAmount(f);
  fields::Get(j, "preserveAspect", preserve_aspect_);
  if (fields::Get(j, "pixelsPerUnitMultiplier", f)) SetPixelsPerUnitMultiplier(f);
  // Read last, because the native size depends on both the sprite and the multiplier read above.
  // With a pending sprite it is put off until ResolvePendingSprite.
  if (j.is_object() && j.contains("nativeSize") && j["nativeSize"].is_boolean() && j["nativeSize"].get<bool>()) {
    if (HasPendingSprite()) pending_native_size_ = true;
    else SetNativeSize();
  }
}

// ---- Text

void Text::SetBestFit(bool on, int min_size, int max_size) {
  // Keeps 1 <= best_min_ <= best_max_, which the search in EffectiveFontSize relies on: a request
  // for 20 to 10 becomes 20 to 20.
  best_fit_ = on;
  best_min_ = std::max(1, min_size);
  best_max_ = std::max(best_min_, max_size);
}

// Returns whole pixels, at least 1. With best fit on and a rectangle to fit, font_size_ has no
// influence: the result lies between the scaled minimum and maximum.
int Text::EffectiveFontSize(float scale) const {
  int px = std::max(1, static_cast<int>(std::lround(font_size_ * scale)));
  if (!best_fit_) return px;
  auto* rt = GetRectTransform();
  if (!rt) return px;
  Rect r = rt->GetRect();
  float bw = r.width * scale, bh = r.height * scale;
  int lo = std::max(1, static_cast<int>(std::lround(best_min_ * scale)));
  int hi = std::max(lo, static_cast<int>(std::lround(best_max_ * scale)));
  // The text is compared apart from the key, so a hit copies no string. The vertical wrap is left
  // out because the trial layouts do not use it.
  const FitKey key{lo, hi, static_cast<int>(style_), static_cast<int>(horizontal_), line_spacing_, bw, bh};
  if (fit_valid_ && key == fit_key_ && fit_text_ == text_) return fit_px_;
  // Measured with vertical Overflow whatever the text's own setting, so that cut-off lines cannot
  // make a text seem to fit. The half pixel allows for rounding.
  auto fits = [&](int size) {
    render::TextSettings st{size, style_, horizontal_, render::VerticalWrap::Overflow, line_spacing_};
    auto lay = render::LayoutText(text_, st, bw, bh);
    return lay.height <= bh + 0.5f && lay.width <= bw + 0.5f;
  };
  // Finds the largest fitting size by halving, which assumes that a smaller size fits wherever a
  // larger one does. If nothing fits, it ends at the minimum.
  if (!fits(hi)) {
    while (lo < hi) {
      // Rounded up so the loop ends: with lo 10 and hi 11, rounding down would try 10 again and
      // again whenever it fits.
      int mid = (lo + hi + 1) / 2;
      if (fits(mid)) lo = mid;
      else hi = mid - 1;
    }
  }
  fit_key_ = key;
  fit_text_ = text_;
  fit_px_ = hi;
  fit_valid_ = true;
  return hi;
}

// Lays the text out anew rather than through CachedLayout, so asking at another scale does not
// push out the layout Draw reuses.
render::TextLayout Text::Layout(float scale) const {
  auto* rt = GetRectTransform();
  Rect r = rt ? rt->GetRect() : Rect{};
  render::TextSettings st{EffectiveFontSize(scale), style_, horizontal_, vertical_, line_spacing_};
  return render::LayoutText(text_, st, r.width * scale, r.height * scale);
}

// The width is that of the unwrapped text, but with wrapping on the height is measured at the
// rectangle's current width, so the width must be set before the height means anything. Best fit
// is not applied.
Vec2 Text::PreferredSize() const {
  render::TextSettings st{font_size_, style_, render::HorizontalWrap::Overflow,
                          render::VerticalWrap::Overflow, line_spacing_};
  auto wide = render::LayoutText(text_, st, 0, 0);
  auto* rt = GetRectTransform();
  float h = static_cast<float>(wide.height);
  if (rt && horizontal_ == render::HorizontalWrap::Wrap) {
    st.horizontal = render::HorizontalWrap::Wrap;
    h = static_cast<float>(render::LayoutText(text_, st, rt->GetRect().width, 0).height);
  }
  return {static_cast<float>(wide.width), h};
}

// The reference points into the cache and its contents change on the next miss, so use it before
// anything asks for another layout.
const render::TextLayout& Text::CachedLayout(int px, float w, float h) const {
  LayoutKey key{text_, px, static_cast<int>(style_), static_cast<int>(horizontal_),
                static_cast<int>(vertical_), line_spacing_, w, h};
  if (!layout_valid_ || !(key == layout_key_)) {
    render::TextSettings st{px, style_, horizontal_, vertical_, line_spacing_};
    layout_cache_ = render::LayoutText(text_, st, w, h);
    layout_key_ = std::move(key);
    layout_valid_ = true;
  }
  return layout_cache_;
}

void Text::Draw(DrawContext& ctx) {
  auto* rt = GetRectTransform();
  Node* n = GetNode();
  if (!rt || !n || (text_.empty() && !caret_)) return;
  float scale = WorldScale(*n);
  // The inverse of the scale is needed below, so a node scaled to nothing stops here.
  if (scale <= 0) return;
  Rect r = rt->GetRect();
  int px = EffectiveFontSize(scale);
  const render::TextLayout& lay = CachedLayout(px, r.width * scale, r.height * scale);
  if (lay.lines.empty() && !caret_) return;
  float inv = 1.0f / scale;
  float total = lay.height * inv;
  int a = static_cast<int>(alignment_);
  int row = a / 3, col = a % 3;
  // The top edge of the text block, with y running up. For a rectangle from 0 to 100 and a text 40
  // high it is 100, 70 or 40 for the upper, middle and lower rows.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + total) / 2 : r.y + total;
  Color own = DrawColor(ctx);
  bool gray = material_ && material_->GetShader() == render::Shader::Grayscale;
  // Text textures are drawn without a greyscale switch, so the colour itself is reduced to its
  // brightness.
  if (gray) {
    float l = 0.299f * own.r + 0.587f * own.g + 0.114f * own.b;
    own = {l, l, l, own.a};
  }
  // Holds the line textures until drawing is over; the pieces below only borrow raw pointers from
  // it.
  struct Placed {
    std::shared_ptr<render::Texture> tex;
    Rect local;
  };
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < lay.lines.size(); ++i) {
    auto tex = render::Fonts::Line(lay.lines[i].text, px, style_);
    // A line without a texture is skipped but still takes its space, as the position comes from
    // the line's index.
    if (!tex) continue;
    float w = tex->Width() * inv, h = tex->Height() * inv;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
    float line_top = top - i * lay.line_height * inv;
    placed.push_back({tex, {x, line_top - h, w, h}});
  }
  const std::vector<EffectCopy> copies = EffectCopies(*n);
  // Each copy of each line, in drawing order, with its quad.
  struct Piece {
    const render::Texture* tex;
    render::Quad quad;
    Color color;
  };
  std::vector<Piece> pieces;
  pieces.reserve(copies.size() * placed.size());
  bool all_whole = true;
  // Copies are the outer loop, so all lines of a shadow lie beneath all lines of the text itself.
  for (const auto& copy : copies) {
    Color c = CopyColor(copy, own);
    for (const auto& p : placed) {
      Rect rr{p.local.x + copy.offset.x, p.local.y + copy.offset.y, p.local.width, p.local.height};
      render::Quad q = ToQuad(*n, rr, ctx);
      render::RectF box;
      bool whole = q.AxisAligned(&box);
      if (whole) {
        // Whole pixels keep the glyphs sharp.
        box.x = std::round(box.x);
        box.y = std::round(box.y);
        box.w = static_cast<float>(p.tex->Width());
        box.h = static_cast<float>(p.tex->Height());
        q = render::Quad::FromRect(box);
      }
      // One rotated piece rules out composing, which places its layers at whole pixels.
      all_whole = all_whole && whole;
      pieces.push_back({p.tex.get(), q, c});
    }
  }
  if (copies.size() > 1 && all_whole && !pieces.empty()) {
    // One blended draw instead of one per copy.
    float x0 = pieces[0].quad.p[0].x, y0 = pieces[0].quad.p[0].y, x1 = x0, y1 = y0;
    for (const auto& pc : pieces) {
      x0 = std::min(x0, pc.quad.p[0].x);
      y0 = std::min(y0, pc.quad.p[0].y);
      x1 = std::max(x1, pc.quad.p[2].x);
      y1 = std::max(y1, pc.quad.p[2].y);
    }
    // Places are relative to the top-left corner of the whole, so a text that moves without
    // changing its layout can keep its texture. Colours count too, so a fading text is composed
    // again whenever its colour changes.
    std::vector<ComposedPiece> key;
    key.reserve(pieces.size());
    for (const auto& pc : pieces)
      key.push_back({pc.tex->Id(), static_cast<int>(pc.quad.p[0].x - x0), static_cast<int>(pc.quad.p[0].y - y0), pc.color});
    if (!composed_ || key != composed_key_) {
      std::vector<render::Layer> layers;
      layers.reserve(pieces.size());
      for (std::size_t i = 0; i < pieces.size(); ++i) layers.push_back({pieces[i].tex, key[i].x, key[i].y, pieces[i].color});
      composed_ = render::ComposeLayers(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), layers);
      // Moved only now, because the layers above take their places from it.
      composed_key_ = std::move(key);
    }
    if (composed_) {
      const float w = static_cast<float>(composed_->Width()), h = static_cast<float>(composed_->Height());
      // Drawn in white because the colours are already in the composed texture.
      ctx.renderer.DrawTexture(*composed_, {0, 0, w, h}, render::Quad::FromRect({x0, y0, w, h}), Color::White());
    }
  } else {
    // The text no longer has a composed form, so the old texture is let go.
    composed_.reset();
    composed_key_.clear();
    for (const auto& pc : pieces)
      ctx.renderer.DrawTexture(*pc.tex, {0, 0, float(pc.tex->Width()), float(pc.tex->Height())}, pc.quad, pc.color);
  }
  if (caret_) {
    // A thin bar after the last character (or where the first would go).
    float line_h = render::Fonts::LineSkip(px, style_) * inv;
    float x = col == 0 ? r.x : col == 1 ? r.x + r.width / 2 : r.x + r.width;
    float y_top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + line_h) / 2 : r.y + line_h;
    if (!placed.empty()) {
      const Rect& last = placed.back().local;
      x = last.x + last.width;
      y_top = last.y + last.height;
    }
    // Two pixels wide but at least one local unit: at a scale of 0.5 that is 4 units, at a scale
    // of 4 it is 1. The bar stands one pixel clear of the text.
    float w = std::max(1.0f, 2 * inv);
    ctx.renderer.FillQuad(ToQuad(*n, {x + inv, y_top - line_h, w, line_h}, ctx), own);
  }
}

void Text::ReadFields(const nlohmann::json& j) {
  Graphic::ReadFields(j);
  fields::Get(j, "text", text_);
  int size;
  if (fields::Get(j, "fontSize", size)) SetFontSize(size);
  fields::GetEnum(j, "fontStyle", style_, kStyleNames);
  fields::GetEnum(j, "alignment", alignment_, kAnchorNames);
  fields::GetEnum(j, "horizontalOverflow", horizontal_, kHWrapNames);
  fields::GetEnum(j, "verticalOverflow", vertical_, kVWrapNames);
  fields::Get(j, "lineSpacing", line_spacing_);
  bool bf = false;
  // The size limits are read only along with "bestFit", and a missing one keeps its current value.
  if (fields::Get(j, "bestFit", bf)) {
    int mn = best_min_, mx = best_max_;
    fields::Get(j, "minSize", mn);
    fields::Get(j, "maxSize", mx);
    SetBestFit(bf, mn, mx);
  }
}

}  // namespace engine::ui
