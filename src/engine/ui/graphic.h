#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/color.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;

// What a graphic needs to draw itself.
struct DrawContext {
  render::Renderer& renderer;
  int screen_height = 0;
  float alpha = 1;  // from canvas groups
  const Canvas* canvas = nullptr;
  render::PointF ToPixels(Vec2 world) const { return {world.x, screen_height - world.y}; }
};

// Base of everything a canvas draws and the event system hits: a colour, an
// optional material, and whether it catches the pointer.
class Graphic : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  const std::shared_ptr<render::Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<render::Material> m) { material_ = std::move(m); }
  bool RaycastTarget() const { return raycast_target_; }
  void SetRaycastTarget(bool on) { raycast_target_ = on; }

  // A multiplier on top of the colour that selectables fade to their state
  // colours (kept apart from the colour the game sets).
  Color Tint() const { return tint_; }
  void CrossFadeColor(Color target, float duration);
  void StepTint(float unscaled_dt);

  RectTransform* GetRectTransform() const;
  // Colour actually drawn: colour x tint x canvas group alpha.
  Color DrawColor(const DrawContext& ctx) const;

  virtual void Draw(DrawContext& ctx) = 0;
  // Does the screen point hit this graphic (its rectangle by default)?
  virtual bool Raycast(Vec2 screen) const;
  // Preferred size for layout and "native size" (0 when it has none).
  virtual Vec2 PreferredSize() const { return {0, 0}; }

  void ReadFields(const nlohmann::json& j) override;

 protected:
  Color color_ = Color::White();
  std::shared_ptr<render::Material> material_;
  bool raycast_target_ = true;
  Color tint_ = Color::White();
  Color tint_from_ = Color::White(), tint_to_ = Color::White();
  float tint_time_ = 0, tint_duration_ = 0;
};

// A sprite (or a plain colour without one) drawn into the node's rectangle.
class Image : public Cloneable<Image, Graphic> {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical };

  const std::shared_ptr<render::Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<render::Sprite> s) {
    sprite_ = std::move(s);
    pending_atlas_.clear();
    pending_sprite_.clear();
  }
  // A template's sprite whose atlas was not registered when the template was read: the image
  // takes it when the atlas is there and draws nothing until then.
  bool HasPendingSprite() const { return !pending_sprite_.empty(); }
  Type GetType() const { return type_; }
  void SetType(Type t) { type_ = t; }
  bool PreserveAspect() const { return preserve_aspect_; }
  void SetPreserveAspect(bool on) { preserve_aspect_ = on; }
  float FillAmount() const { return fill_amount_; }
  void SetFillAmount(float f);
  FillMethod GetFillMethod() const { return fill_method_; }
  void SetFillMethod(FillMethod m) { fill_method_ = m; }
  // 0: from the left / bottom, 1: from the right / top.
  int FillOrigin() const { return fill_origin_; }
  void SetFillOrigin(int o) { fill_origin_ = o; }
  float PixelsPerUnitMultiplier() const { return ppu_multiplier_; }
  void SetPixelsPerUnitMultiplier(float m) { ppu_multiplier_ = m > 0.01f ? m : 0.01f; }

  // The rectangle takes the sprite's own size (nothing without a sprite).
  void SetNativeSize();

  void Draw(DrawContext& ctx) override;
  Vec2 PreferredSize() const override;
  void ReadFields(const nlohmann::json& j) override;

 private:
  void SetSpriteByName(const std::string& atlas, const std::string& name);
  bool ResolvePendingSprite();

  std::shared_ptr<render::Sprite> sprite_;
  std::string pending_atlas_, pending_sprite_;
  bool pending_native_size_ = false;
  Type type_ = Type::Simple;
  bool preserve_aspect_ = false;
  float fill_amount_ = 1;
  FillMethod fill_method_ = FillMethod::Horizontal;
  int fill_origin_ = 0;
  float ppu_multiplier_ = 1;
};

// UTF-8 text in the UI font.
class Text : public Cloneable<Text, Graphic> {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  int FontSize() const { return font_size_; }
  void SetFontSize(int s) { font_size_ = s < 1 ? 1 : s; }
  render::FontStyle GetFontStyle() const { return style_; }
  void SetFontStyle(render::FontStyle s) { style_ = s; }
  render::TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(render::TextAnchor a) { alignment_ = a; }
  render::HorizontalWrap HorizontalOverflow() const { return horizontal_; }
  void SetHorizontalOverflow(render::HorizontalWrap w) { horizontal_ = w; }
  render::VerticalWrap VerticalOverflow() const { return vertical_; }
  void SetVerticalOverflow(render::VerticalWrap w) { vertical_ = w; }
  float LineSpacing() const { return line_spacing_; }
  void SetLineSpacing(float s) { line_spacing_ = s; }
  // Shrinks the font (down to the minimum) until the text fits its rectangle.
  bool BestFit() const { return best_fit_; }
  void SetBestFit(bool on, int min_size = 10, int max_size = 40);

  // A text cursor after the text (input fields blink it while focused).
  bool Caret() const { return caret_; }
  void SetCaret(bool on) { caret_ = on; }

  // Lines as drawn in the current rectangle, in local units.
  render::TextLayout Layout(float scale = 1) const;
  // The font size used (best fit applied) at that scale.
  int EffectiveFontSize(float scale = 1) const;

  void Draw(DrawContext& ctx) override;
  Vec2 PreferredSize() const override;
  void ReadFields(const nlohmann::json& j) override;

 private:
  std::string text_;
  int font_size_ = 14;
  render::FontStyle style_ = render::FontStyle::Normal;
  render::TextAnchor alignment_ = render::TextAnchor::UpperLeft;
  render::HorizontalWrap horizontal_ = render::HorizontalWrap::Wrap;
  render::VerticalWrap vertical_ = render::VerticalWrap::Truncate;
  float line_spacing_ = 1;
  bool best_fit_ = false;
  int best_min_ = 10, best_max_ = 40;
  bool caret_ = false;
  // The last layout drawn, reused while nothing it depends on changes.
  struct LayoutKey {
    std::string text;
    int px = 0, style = 0, horizontal = 0, vertical = 0;
    float spacing = 0, w = 0, h = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  mutable LayoutKey layout_key_;
  mutable render::TextLayout layout_cache_;
  mutable bool layout_valid_ = false;
  const render::TextLayout& CachedLayout(int px, float w, float h) const;
  // The last best-fit size: its search lays the text out several times, so it is not redone
  // every frame while the text and its box stay the same.
  struct FitKey {
    int lo = 0, hi = 0, style = 0, horizontal = 0;
    float spacing = 0, w = 0, h = 0;
    bool operator==(const FitKey&) const = default;
  };
  mutable std::string fit_text_;
  mutable FitKey fit_key_;
  mutable int fit_px_ = 0;
  mutable bool fit_valid_ = false;
  // A text with effects is drawn as one texture, its copies composed into it once and again
  // only when what they draw (lines, whole-pixel places, colours) changes.
  struct ComposedPiece {
    std::uint64_t texture = 0;
    int x = 0, y = 0;
    Color color;
    bool operator==(const ComposedPiece&) const = default;
  };
  std::vector<ComposedPiece> composed_key_;
  std::shared_ptr<render::Texture> composed_;
};

// A copy of the graphic drawn beneath it, offset by the effect distance
// (x right, y up) in the effect colour.
class Shadow : public Cloneable<Shadow> {
 public:
  Color EffectColor() const { return effect_color_; }
  void SetEffectColor(Color c) { effect_color_ = c; }
  Vec2 EffectDistance() const { return effect_distance_; }
  void SetEffectDistance(Vec2 d) { effect_distance_ = d; }
  bool UseGraphicAlpha() const { return use_graphic_alpha_; }
  void SetUseGraphicAlpha(bool on) { use_graphic_alpha_ = on; }
  // The offsets this effect adds.
  virtual std::vector<Vec2> Offsets() const { return {effect_distance_}; }
  void ReadFields(const nlohmann::json& j) override;

 protected:
  Color effect_color_{0, 0, 0, 0.5f};
  Vec2 effect_distance_{1, -1};
  bool use_graphic_alpha_ = true;
};

// Four copies, one towards each diagonal, around the graphic.
class Outline : public Cloneable<Outline, Shadow> {
 public:
  Outline() { effect_color_ = {0, 0, 0, 0.5f}; }
  std::vector<Vec2> Offsets() const override {
    Vec2 d = effect_distance_;
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  }
};

// The copies (offset and colour) the effects on a node draw under its
// graphic, bottom-most first, followed by the graphic itself (offset 0).
struct EffectCopy {
  Vec2 offset;
  std::optional<Color> color;  // none: the graphic's own colour
  bool use_graphic_alpha = true;
};
std::vector<EffectCopy> EffectCopies(const Node& node);

}  // namespace engine::ui
