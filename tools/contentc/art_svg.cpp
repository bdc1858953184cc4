// Sprite atlases from SVG sources: each sprite rasterised by librsvg at kSheetScale pixels per
// shown unit, then shelf-packed into one sheet in description order.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "package_art.h"

namespace contentc {
namespace {

namespace fs = std::filesystem;

// Builds a sprite sheet and its frame list from a JSON description. DrawAtlas checks each entry
// and has DrawSprite resolve, open and rasterise its SVG; it then tries a range of sheet widths,
// keeps the best packing, copies the pixels across and encodes the PNG in memory. Sizes and
// borders are read in shown units and multiplied by kSheetScale in DrawSprite, so everything after
// that is in sheet pixels. Any bad input throws with the atlas and, where known, the sprite in the
// message. The drawn sprites stay in the result beside the sheet.
struct CairoSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;
using Cairo = std::unique_ptr<cairo_t, CairoFree>;
using Handle = std::unique_ptr<RsvgHandle, HandleFree>;

// Takes ownership of the error and frees it, so the caller must not touch it afterwards. Null is
// accepted and gives a generic text. Trailing newlines and spaces are dropped so the message can
// end a line.
std::string TakeError(GError* e) {
  std::string m = e && e->message ? e->message : "unknown error";
  if (e) g_error_free(e);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

// Accepts JSON integers only, so 3.0 and "3" are both refused. The range is checked on the wide
// value before narrowing: 4294967297 fails instead of turning into 1.
int IntIn(const nlohmann::json& j, int lo, int hi, const std::string& what) {
  if (!j.is_number_integer()) throw std::runtime_error(what + " must be a whole number");
  const auto v = j.get<long long>();
  if (v < lo || v > hi) throw std::runtime_error(what + " must be " + std::to_string(lo) + ".." + std::to_string(hi));
  return static_cast<int>(v);
}

// The SVG file a sprite names: a path below the sprite sources' folder, never outside it.
fs::path SvgFile(const fs::path& svgRoot, const std::string& file, const std::string& what) {
  // Works on the text of the path, before the disk is touched. The default path built from a
  // sprite's name comes through here too, so a name such as "../x" is refused at its ".." part.
  const fs::path rel(file);
  if (file.empty() || rel.is_absolute() || rel.extension() != ".svg" || file.find('\\') != std::string::npos)
    throw std::runtime_error(what + ": \"svg\" must name a .svg file like \"item/gold.svg\"");
  for (const auto& part : rel)
    if (part == ".." || part == ".") throw std::runtime_error(what + ": \"svg\" must stay below the atlas sources");
  return svgRoot / rel;
}

// The error_code overload makes a missing or unreadable path return false instead of throwing, so
// the message can name the sprite. The DPI is set here because both the size query and the
// rendering depend on it.
Handle OpenSvg(const fs::path& file, const std::string& what) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw std::runtime_error(what + ": " + file.string() + ": no such SVG file");
  GError* e = nullptr;
  Handle h(rsvg_handle_new_from_file(file.c_str(), &e));
  if (!h) throw std::runtime_error(what + ": " + file.string() + ": not a usable SVG: " + TakeError(e));
  rsvg_handle_set_dpi(h.get(), 96);  // fixed, so sizes in physical units never follow the machine
  return h;
}

// Draws the SVG fitted into w x h sheet pixels (its own aspect kept, centred).
std::vector<std::uint32_t> Rasterise(RsvgHandle* h, int w, int hgt, const fs::path& file, const std::string& what) {
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt));
  // Cairo reports a failed creation through the status, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(what + ": cannot make a " + std::to_string(w) + " x " + std::to_string(hgt) + " surface");
  {
    // The inner block ends the drawing context before the pixels are read back.
    Cairo cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(hgt)};
    GError* e = nullptr;
    if (!rsvg_handle_render_document(h, cr.get(), &viewport, &e))
      throw std::runtime_error(what + ": " + file.string() + ": cannot be drawn: " + TakeError(e));
  }
  // Completes pending drawing so the memory read below is current.
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // Packed without row padding, while the surface may pad its rows; hence the copy row by row
  // using the stride. Later code relies on row y starting at y * w.
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * hgt);
  std::uint32_t seen = 0;
  for (int y = 0; y < hgt; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::copy(row, row + w, argb.begin() + static_cast<std::ptrdiff_t>(y) * w);
    // Collects the alpha bytes of all pixels. If the result is still 0, every pixel is fully
    // transparent, which is treated as an error because the sprite would be invisible.
    for (int x = 0; x < w; ++x) seen |= row[x] >> 24;
  }
  if (seen == 0) throw std::runtime_error(what + ": " + file.string() + ": draws nothing");
  return argb;
}

// The unknown-key message in DrawSprite spells out this list separately, so a new key has to be
// added in both places.
const char* kSpriteKeys[] = {"name", "svg", "size", "border"};

// Expects the caller to have checked that "name" is a non-empty string. Steps run from cheap to
// costly: keys, path, size and border are all checked before anything is rasterised.
DrawnSprite DrawSprite(const nlohmann::json& s, const fs::path& svgRoot, const std::string& atlasName,
                       const std::string& where) {
  const std::string name = s["name"].get<std::string>();
  const std::string what = where + ", sprite " + name;
  // Refusing unknown keys makes a misspelt optional key fail instead of being silently ignored.
  for (const auto& [key, value] : s.items())
    if (std::find(std::begin(kSpriteKeys), std::end(kSpriteKeys), key) == std::end(kSpriteKeys))
      throw std::runtime_error(what + ": unknown key \"" + key + "\" (name, svg, size, border)");
  // Without "svg", sprite gold of atlas item is read from item/gold.svg.
  std::string svgName = atlasName + "/" + name + ".svg";
  if (s.contains("svg")) {
    if (!s["svg"].is_string()) throw std::runtime_error(what + ": \"svg\" must be a file name");
    svgName = s["svg"].get<std::string>();
  }
  const fs::path file = SvgFile(svgRoot, svgName, what);
  Handle h = OpenSvg(file, what);
  int w = 0, hgt = 0;
  if (s.contains("size")) {
    if (!s["size"].is_array() || s["size"].size() != 2) throw std::runtime_error(what + ": \"size\" must be [width, height]");
    w = IntIn(s["size"][0], 1, 1022, what + " width");
    hgt = IntIn(s["size"][1], 1, 1022, what + " height");
  } else {
    double dw = 0, dh = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h.get(), &dw, &dh))
      throw std::runtime_error(what + ": " + file.string() + ": has no width and height; give the sprite a \"size\"");
    // Rounded to the nearest whole unit before the range check: 31.5 becomes 32, while 0.4 becomes
    // 0 and is refused.
    w = static_cast<int>(std::lround(dw));
    hgt = static_cast<int>(std::lround(dh));
    if (w < 1 || hgt < 1 || w > 1022 || hgt > 1022)
      throw std::runtime_error(what + ": " + file.string() + ": width and height must be 1..1022");
  }
  DrawnSprite out;
  out.name = name;
  out.w = w * kSheetScale;
  out.h = hgt * kSheetScale;
  if (s.contains("border")) {
    const auto& br = s["border"];
    if (!br.is_array() || br.size() != 4) throw std::runtime_error(what + ": \"border\" must be [left, bottom, right, top]");
    int e[4];
    for (std::size_t i = 0; i < 4; ++i) e[i] = IntIn(br[i], 0, 512, what + " border");
    // Opposite borders may meet but not overlap: on a width of 32, left 16 and right 16 pass, 17
    // and 16 do not.
    if (e[0] + e[2] > w || e[1] + e[3] > hgt) throw std::runtime_error(what + ": \"border\" is wider than the sprite");
    out.border = nlohmann::json::array();
    for (int v : e) out.border.push_back(v * kSheetScale);
  }
  out.argb = Rasterise(h.get(), out.w, out.h, file, what);
  return out;
}

Bytes EncodePng(cairo_surface_t* s, const std::string& where) {
  Bytes png;
  // Cairo calls this repeatedly with pieces of the file, and the closure pointer carries the
  // buffer they are appended to. The lambda captures nothing, as it must convert to a plain
  // function pointer.
  auto write = [](void* closure, const unsigned char* data, unsigned int len) {
    auto* b = static_cast<Bytes*>(closure);
    b->insert(b->end(), data, data + len);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(s, write, &png) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(where + ": cannot write the sheet as PNG");
  return png;
}

}  // namespace

DrawnAtlas DrawAtlas(const std::string& atlasName, const nlohmann::json& description, const fs::path& svgRoot) {
  const std::string where = "atlas " + atlasName;
  if (!description.is_object() || !description.contains("sprites") || !description["sprites"].is_array())
    throw std::runtime_error(where + ": needs a \"sprites\" list");
  DrawnAtlas out;
  for (const auto& s : description["sprites"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
      throw std::runtime_error(where + ": every sprite needs a \"name\"");
    const std::string name = s["name"].get<std::string>();
    // Checked before drawing, so a duplicate costs no rasterising.
    for (const auto& b : out.sprites)
      if (b.name == name) throw std::runtime_error(where + ", sprite " + name + ": named twice");
    out.sprites.push_back(DrawSprite(s, svgRoot, atlasName, where));
  }
  // Shelves of frames from the tallest down, at the sheet width that wastes the least area (a
  // sheet's cost at start-up is its pixel count), never past 2048 pixels a side, which every
  // phone's GPU takes. Frames stay listed in description
  // order, a transparent gap between them so filtering never bleeds one sprite into the next.
  const int kMaxWidth = 2048, kPad = 2;
  struct Place {
    int x, y;
  };
  // Packing order is kept as indices, leaving out.sprites itself in description order. Equal
  // heights go by width, and the stable sort keeps full ties in description order, so the same
  // input packs the same way.
  std::vector<std::size_t> order(out.sprites.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto &sa = out.sprites[a], &sb = out.sprites[b];
    return sa.h != sb.h ? sa.h > sb.h : sa.w > sb.w;
  });
  // The narrowest sheet that holds the widest sprite with a gap on both sides; trying anything
  // narrower would be pointless.
  int widest = 1;
  for (const auto& b : out.sprites) widest = std::max(widest, b.w + 2 * kPad);
  std::vector<Place> at;
  // With no sprites these stay 1 x 1, and the result is a one-pixel sheet with an empty frame
  // list.
  int sheetW = 1, sheetH = 1;
  // -1 means that no width has given an acceptable packing yet.
  long long bestArea = -1;
  for (int limit = widest; limit <= std::max(widest, kMaxWidth); limit += 16) {
    std::vector<Place> trial(out.sprites.size());
    int x = kPad, y = kPad, shelf = 0, w = 1, h = 1;
    for (std::size_t i : order) {
      const auto& b = out.sprites[i];
      // For 60x40, 50x40 and 30x20 at limit 96, the first goes to (2,2). The second would end at
      // 116, so it opens a shelf at (2,44), and the third fits beside it at (54,44). The extent is
      // 86 x 86.
      if (x + b.w + kPad > limit && x > kPad) {
        x = kPad;
        y += shelf + kPad;
        shelf = 0;
      }
      trial[i] = {x, y};
      x += b.w + kPad;
      // The sort puts the tallest sprite first on each shelf, so later ones on it do not raise its
      // height.
      shelf = std::max(shelf, b.h);
      w = std::max(w, trial[i].x + b.w + kPad);
      h = std::max(h, trial[i].y + b.h + kPad);
    }
    const long long area = static_cast<long long>(w) * h;
    // The area uses the extent really covered, not the limit tried. The strict comparison keeps
    // the narrower limit on a tie.
    if (h <= kMaxWidth && (bestArea < 0 || area < bestArea)) {
      bestArea = area;
      at = std::move(trial);
      sheetW = w;
      sheetH = h;
    }
  }
  if (bestArea < 0) throw std::runtime_error(where + ": the sprites do not fit one 2048 x 2048 sheet");
  CairoSurface sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetW, sheetH));
  if (cairo_surface_status(sheet.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error(where + ": cannot make the sheet");
  // Direct pixel access needs a flush before it and a mark_dirty after it, or cairo may work from
  // stale contents.
  cairo_surface_flush(sheet.get());
  unsigned char* data = cairo_image_surface_get_data(sheet.get());
  const int stride = cairo_image_surface_get_stride(sheet.get());
  // The copies below do not touch the gaps, so these zeros are what makes them transparent.
  std::fill(data, data + static_cast<std::ptrdiff_t>(stride) * sheetH, 0);
  out.frames = {{"sprites", nlohmann::json::array()}};
  for (std::size_t i = 0; i < out.sprites.size(); ++i) {
    const DrawnSprite& b = out.sprites[i];
    for (int py = 0; py < b.h; ++py) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(at[i].y + py) * stride);
      const auto src = b.argb.begin() + static_cast<std::ptrdiff_t>(py) * b.w;
      // A plain copy without blending, so colour and alpha arrive exactly as rendered.
      std::copy(src, src + b.w, row + at[i].x);
    }
    nlohmann::json frame = {{"name", b.name}, {"x", at[i].x}, {"y", at[i].y}, {"w", b.w}, {"h", b.h}};
    // The key is left out altogether for a sprite without a border.
    if (!b.border.is_null()) frame["border"] = b.border;
    out.frames["sprites"].push_back(frame);
  }
  cairo_surface_mark_dirty(sheet.get());
  out.png = EncodePng(sheet.get(), where);
  return out;
}

}  // namespace contentc
