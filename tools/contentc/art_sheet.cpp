// The contact sheet: one PNG per atlas with every sprite at its shown size and its name below,
// for reviewing the art in one look.
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "package_art.h"

namespace contentc {
namespace {

// Lays out and paints a labelled overview of a drawn atlas in two passes. The first pass measures
// each sprite name on a throwaway surface and assigns every sprite a cell, wrapping rows as it
// goes; that yields the image size, which cairo needs before the real surface can exist. The
// second pass paints title, backdrop, sprite and label into those cells, then writes the PNG. The
// cell list runs parallel to the atlas's sprites, so both loops must visit them in the same order.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Cairo = std::unique_ptr<cairo_t, CairoFree>;

constexpr int kCellMin = 112, kGap = 12, kLabel = 18, kTitle = 34, kMaxRow = 1400;

}  // namespace

void WriteContactSheet(const std::string& atlasName, const DrawnAtlas& atlas, const std::filesystem::path& file) {
  struct Cell {
    int x, y, w, h;
  };
  // Names are measured first, so a long one widens its cell instead of running into the next.
  Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  // Face and size must match those used for the labels below, or the measured widths would not fit
  // the drawn text.
  Cairo measure(cairo_create(scratch.get()));
  cairo_select_font_face(measure.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(measure.get(), 12);
  std::vector<Cell> cells;
  int x = kGap, y = kTitle, rowH = 0, width = kGap;
  for (const auto& s : atlas.sprites) {
    cairo_text_extents_t ext;
    cairo_text_extents(measure.get(), s.name.c_str(), &ext);
    const int w = std::max({kCellMin, s.w / kSheetScale, static_cast<int>(ext.x_advance) + 8});
    const int h = s.h / kSheetScale + kLabel;
    // The x > kGap test lets an over-wide cell stand alone instead of wrapping forever from an
    // empty row. With 112-wide cells the eleventh starts at 1252 and ends with its gap at 1376;
    // the twelfth would reach 1500, so it wraps.
    if (x + w + kGap > kMaxRow && x > kGap) {
      x = kGap;
      y += rowH + kGap;
      rowH = 0;
    }
    cells.push_back({x, y, w, h});
    x += w + kGap;
    rowH = std::max(rowH, h);
    width = std::max(width, x);
  }
  // The last row is not closed by a wrap, so its height is added here.
  const int height = y + rowH + kGap;
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  Cairo cr(cairo_create(out.get()));
  cairo_set_source_rgb(cr.get(), 0.36, 0.40, 0.43);
  cairo_paint(cr.get());
  cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr.get(), 18);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_move_to(cr.get(), kGap, 24);
  cairo_show_text(cr.get(), ("atlas \"" + atlasName + "\": " + std::to_string(atlas.sprites.size()) +
                             " sprites at their shown size").c_str());
  cairo_set_font_size(cr.get(), 12);
  for (std::size_t i = 0; i < atlas.sprites.size(); ++i) {
    const DrawnSprite& s = atlas.sprites[i];
    const Cell& c = cells[i];
    const int sw = s.w / kSheetScale, sh = s.h / kSheetScale;
    // A checked backdrop under the sprite shows what is transparent.
    for (int by = 0; by < sh; by += 8)
      for (int bx = 0; bx < sw; bx += 8) {
        // Tile (0,0) is light, (8,0) dark and (8,8) light again. Tiles at the right and bottom
        // edges are cut to the sprite: a width of 20 gives 8, 8 and 4.
        const bool dark = ((bx + by) / 8) % 2;
        cairo_set_source_rgb(cr.get(), dark ? 0.55 : 0.62, dark ? 0.58 : 0.65, dark ? 0.6 : 0.67);
        cairo_rectangle(cr.get(), c.x + (c.w - sw) / 2 + bx, c.y + by, std::min(8, sw - bx), std::min(8, sh - by));
        cairo_fill(cr.get());
      }
    // Wraps the sprite's own pixels without copying them. The const_cast only satisfies cairo's
    // signature, since the surface is used purely as a source.
    Surface img(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(s.argb.data())), CAIRO_FORMAT_ARGB32, s.w, s.h,
        s.w * 4));
    cairo_save(cr.get());
    cairo_translate(cr.get(), c.x + (c.w - sw) / 2, c.y);
    cairo_scale(cr.get(), 1.0 / kSheetScale, 1.0 / kSheetScale);
    cairo_set_source_surface(cr.get(), img.get(), 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    cairo_restore(cr.get());
    cairo_text_extents_t ext;
    cairo_text_extents(cr.get(), s.name.c_str(), &ext);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_move_to(cr.get(), c.x + (c.w - ext.x_advance) / 2, c.y + sh + 14);
    cairo_show_text(cr.get(), s.name.c_str());
  }
  cairo_surface_flush(out.get());
  // Cairo returns an error surface rather than null, so a failed creation of the image also ends
  // up here.
  if (cairo_surface_write_to_png(out.get(), file.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string());
}

}  // namespace contentc
