/*
 * Turns JSON descriptions into sprite sheets and sounds. DrawAtlas works in two passes: it first
 * checks and places the sprites, because the sheet size must be known before the surface exists,
 * then it fills each box pixel by pixel through Inside and Put, blends the label on top and
 * records the frame. SavePng encodes the finished sheet. MakeSound is independent of the drawing
 * code: it synthesises samples note by note and wraps them in a WAV header. The checks throw
 * std::runtime_error naming the atlas, sprite or sound.
 */
#include "package_art.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>

namespace contentc {
namespace {

// Channel values in the order Put writes them; the default is opaque white.
struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Accepts "#rrggbb" and "#rrggbbaa". For example "#ff800040" gives r 255, g 128, b 0, a 64;
// without the last pair alpha is 255.
Rgba ParseColor(const nlohmann::json& j, const std::string& what) {
  if (!j.is_string()) throw std::runtime_error(what + ": colour must be a text like \"#rrggbb\"");
  const std::string s = j.get<std::string>();
  // The digit check comes before the conversion because std::stoi would accept a sign or blank and
  // would throw its own, less helpful error on other text.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
      s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    throw std::runtime_error(what + ": bad colour \"" + s + "\"");
  auto hex = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
  Rgba c{hex(1), hex(3), hex(5), 255};
  if (s.size() == 9) c.a = hex(7);
  return c;
}

// Inside test of a shape in a w x h box, on pixel centres.
bool Inside(const std::string& shape, double x, double y, double w, double h, double inset) {
  const double cx = w / 2, cy = h / 2;
  // The inset shrinks both half axes, which lets the caller get an outline as the ring between
  // inset 0 and a larger inset.
  const double rx = w / 2 - inset, ry = h / 2 - inset;
  // A box no larger than twice the inset has no inside. This also keeps rx and ry from being zero
  // in the divisions below.
  if (rx <= 0 || ry <= 0) return false;
  if (shape == "rect") return x >= inset && x < w - inset && y >= inset && y < h - inset;
  if (shape == "circle") {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  }
  if (shape == "round") {
    // The corner radius is 35% of the shorter half axis: a 40 x 20 box without inset gets 10 *
    // 0.35 = 3.5.
    const double r = std::min(rx, ry) * 0.35;
    // Distance past the corner circle's centre on each axis, zero along the straight sides, so the
    // circle test matters only in the corners.
    const double qx = std::max(std::abs(x - cx) - (rx - r), 0.0), qy = std::max(std::abs(y - cy) - (ry - r), 0.0);
    return std::abs(x - cx) <= rx && std::abs(y - cy) <= ry && qx * qx + qy * qy <= r * r;
  }
  if (shape == "diamond") return std::abs(x - cx) / rx + std::abs(y - cy) / ry <= 1.0;
  if (shape == "triangle") {
    // Point up: the half width grows from the top edge to the bottom edge.
    const double t = (y - inset) / (h - 2 * inset);
    // Without inset, a 10 wide triangle is 2.5 to each side of the middle at half height.
    return t >= 0 && t <= 1 && std::abs(x - cx) <= rx * t;
  }
  if (shape == "star") {
    // Five points: a ten-corner polygon, even-odd rule.
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
      // Corners are 36 degrees apart and start at the top, since y grows downwards.
      const double ang = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
      const double k = i % 2 == 0 ? 1.0 : 0.45;
      px[i] = cx + rx * k * std::cos(ang);
      // The stretch and the shift cancel at the top tip (-1.05 + 0.05 = -1), while the lower tips
      // move down to fill more of the box.
      py[i] = cy + ry * k * std::sin(ang) * 1.05 + ry * 0.05;
    }
    bool in = false;
    // j trails i, so each pass tests the edge between two neighbouring corners. The first
    // condition is false for a horizontal edge, which keeps the division from hitting zero.
    for (int i = 0, j = 9; i < 10; j = i++)
      if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
    return in;
  }
  return false;
}

// DrawAtlas refuses names outside this list, and Inside returns false for a name it has no branch
// for, so a new shape must be added in both places.
const char* kShapes[] = {"rect", "round", "circle", "diamond", "triangle", "star"};

// Path of the font file that fontconfig matches best, which may belong to another family, or empty
// when there is none. The lookup runs once and its result is kept, even an empty one.
std::string FontFile() {
  static std::string cached = [] {
    std::string file;
    if (!FcInit()) return file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    // Both substitutions must be applied to the pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
      FcChar8* path = nullptr;
      // The path belongs to the match, so it is copied into the string before the pattern is
      // destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcFini();  // the compiler needs fontconfig only this once
    return file;
  }();
  return cached;
}

// Lets a unique_ptr release the surface on every way out, including the throws.
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Overwrites one pixel without blending or a bounds check. The caller must stay on the surface,
// which must have four bytes per pixel in r, g, b, a order.
void Put(SDL_Surface* s, int x, int y, Rgba c) {
  auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
  std::uint8_t* p = row + x * 4;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// Centres the label in the box at (x0, y0), trying smaller fonts until it fits. It blends over the
// pixels already there, so the shape must be drawn first.
void DrawLabel(SDL_Surface* sheet, int x0, int y0, int w, int h, const std::string& label, Rgba color,
               const std::string& what) {
  if (label.empty()) return;
  const std::string font = FontFile();
  // A missing font costs only the label: the atlas is still built and the warning goes to stderr.
  if (font.empty()) {
    std::fprintf(stderr, "contentc: %s: no font found, label \"%s\" left out\n", what.c_str(), label.c_str());
    return;
  }
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  // Half the box height, held to 8..32: h = 40 starts at 20, h = 100 at 32.
  int size = std::max(8, std::min(h / 2, 32));
  for (; size >= 8; size -= 2) {
    TTF_Font* f = TTF_OpenFont(font.c_str(), size);
    if (!f) throw std::runtime_error(what + ": cannot open font " + font);
    SDL_Color fg{color.r, color.g, color.b, color.a};
    Surface text(TTF_RenderUTF8_Blended(f, label.c_str(), fg));
    TTF_CloseFont(f);
    if (!text) throw std::runtime_error(what + ": cannot draw label \"" + label + "\"");
    // Asks for 2 free pixels on the left and right. Size 8 is taken even when the text is too big,
    // and the loop below then clips it.
    if ((text->w > w - 4 || text->h > h) && size > 8) continue;
    // Brings the rendered text to the sheet's byte order, so that both can be read byte by byte.
    Surface rgba(SDL_ConvertSurfaceFormat(text.get(), SDL_PIXELFORMAT_RGBA32, 0));
    const int ox = x0 + (w - rgba->w) / 2, oy = y0 + (h - rgba->h) / 2;
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x) {
        const int sx = ox + x, sy = oy + y;
        // Text larger than its box starts outside it; skipping those pixels protects the
        // neighbouring sprites.
        if (sx < x0 || sy < y0 || sx >= x0 + w || sy >= y0 + h) continue;
        const auto* sp = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        if (sp[3] == 0) continue;
        auto* dp = static_cast<std::uint8_t*>(sheet->pixels) + sy * sheet->pitch + sx * 4;
        const int a = sp[3];
        // Mixes by the text's alpha: white (255) at alpha 128 over black gives 255 * 128 / 255 =
        // 128.
        for (int k = 0; k < 3; ++k) dp[k] = static_cast<std::uint8_t>((sp[k] * a + dp[k] * (255 - a)) / 255);
        // Taking the larger alpha keeps opaque pixels opaque and lets a label show on a
        // transparent part of its box.
        dp[3] = static_cast<std::uint8_t>(std::max<int>(dp[3], a));
      }
    return;
  }
}

// Goes through a temporary file because IMG_SavePNG writes to a path; the bytes are read back and
// the file is removed.
Bytes SavePng(SDL_Surface* s, const std::string& what) {
  const auto tmp = std::filesystem::temp_directory_path() /
                   ("contentc-" + std::to_string(std::random_device{}()) + ".png");
  if (IMG_SavePNG(s, tmp.c_str()) != 0) throw std::runtime_error(what + ": cannot write PNG: " + IMG_GetError());
  std::ifstream in(tmp, std::ios::binary);
  Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ec;
  // The error_code form does not throw, so a file that cannot be deleted does not fail the build.
  std::filesystem::remove(tmp, ec);
  return png;
}

// Both limits are inclusive. A number written as 2.0 is refused, because JSON reads it as floating
// point.
int IntIn(const nlohmann::json& j, int lo, int hi, const std::string& what) {
  if (!j.is_number_integer()) throw std::runtime_error(what + " must be a whole number");
  const int v = j.get<int>();
  if (v < lo || v > hi) throw std::runtime_error(what + " must be " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

}  // namespace

DrawnAtlas DrawAtlas(const std::string& atlasName, const nlohmann::json& description) {
  const std::string where = "atlas " + atlasName;
  if (!description.is_object() || !description.contains("sprites") || !description["sprites"].is_array())
    throw std::runtime_error(where + ": needs a \"sprites\" list");
  struct Box {
    nlohmann::json desc;
    std::string name;
    int w, h, x = 0, y = 0;
  };
  std::vector<Box> boxes;
  for (const auto& s : description["sprites"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      throw std::runtime_error(where + ": every sprite needs a \"name\"");
    const std::string name = s["name"].get<std::string>();
    const std::string what = where + ", sprite " + name;
    for (const auto& b : boxes)
      if (b.name == name) throw std::runtime_error(what + ": named twice");
    if (!s.contains("size") || !s["size"].is_array() || s["size"].size() != 2)
      throw std::runtime_error(what + ": \"size\" must be [width, height]");
    boxes.push_back({s, name, IntIn(s["size"][0], 1, 1024, what + " width"), IntIn(s["size"][1], 1, 1024, what + " height")});
  }
  // Shelf packing in description order, 2 pixels apart.
  const int kMaxWidth = 1024, kPad = 2;
  // x and y are the next free corner, shelf the tallest sprite of the row. Sprites of 100 x 40 and
  // 60 x 50 land at x = 2 and x = 104 and give a 166 x 54 sheet. An empty list gives 1 x 1.
  int x = kPad, y = kPad, shelf = 0, sheetW = 1, sheetH = 1;
  for (auto& b : boxes) {
    // The x > kPad test keeps a sprite that is too wide for any row from opening a new one in
    // vain. A 1024 wide sprite stays at x = 2 and widens the sheet to 1028.
    if (x + b.w + kPad > kMaxWidth && x > kPad) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    b.x = x;
    b.y = y;
    x += b.w + kPad;
    shelf = std::max(shelf, b.h);
    sheetW = std::max(sheetW, b.x + b.w + kPad);
    sheetH = std::max(sheetH, b.y + b.h + kPad);
  }
  // RGBA32 means the bytes r, g, b, a in memory on any processor, as Put and DrawLabel expect.
  Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32));
  if (!sheet) throw std::runtime_error(where + ": cannot make the sheet: " + SDL_GetError());
  SDL_FillRect(sheet.get(), nullptr, 0);

  DrawnAtlas out;
  out.frames = {{"sprites", nlohmann::json::array()}};
  for (const auto& b : boxes) {
    const std::string what = where + ", sprite " + b.name;
    const std::string shape = b.desc.value("shape", std::string("rect"));
    if (std::find(std::begin(kShapes), std::end(kShapes), shape) == std::end(kShapes))
      throw std::runtime_error(what + ": unknown shape \"" + shape + "\" (rect, round, circle, diamond, triangle, star)");
    // The default is passed as JSON, so a value of the wrong type reaches ParseColor and gets its
    // message.
    const Rgba fill = ParseColor(b.desc.value("color", nlohmann::json("#ffffff")), what);
    const bool hasOutline = b.desc.contains("outline");
    const Rgba outline = hasOutline ? ParseColor(b.desc["outline"], what) : Rgba{};
    // A sixteenth of the shorter side but at least one pixel: 64 x 64 gives 4, 10 x 10 gives 1.
    const double edge = hasOutline ? std::max(1.0, std::min(b.w, b.h) / 16.0) : 0.0;
    for (int py = 0; py < b.h; ++py)
      for (int px = 0; px < b.w; ++px) {
        const double cx = px + 0.5, cy = py + 0.5;
        if (!Inside(shape, cx, cy, b.w, b.h, 0)) continue;
        const bool inner = !hasOutline || Inside(shape, cx, cy, b.w, b.h, edge);
        Put(sheet.get(), b.x + px, b.y + py, inner ? fill : outline);
      }
    const Rgba labelColor = ParseColor(b.desc.value("label_color", nlohmann::json("#000000")), what);
    DrawLabel(sheet.get(), b.x, b.y, b.w, b.h, b.desc.value("label", std::string()), labelColor, what);
    nlohmann::json frame = {{"name", b.name}, {"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
    if (b.desc.contains("border")) {
      const auto& br = b.desc["border"];
      if (!br.is_array() || br.size() != 4) throw std::runtime_error(what + ": \"border\" must be [left, bottom, right, top]");
      // Called only for its throw; the border goes into the frame unchanged.
      for (int i = 0; i < 4; ++i) IntIn(br[static_cast<std::size_t>(i)], 0, 512, what + " border");
      frame["border"] = br;
    }
    out.frames["sprites"].push_back(frame);
  }
  out.png = SavePng(sheet.get(), where);
  return out;
}

// Plays the notes one after another into a mono track. Frequency 0 is a rest, except with the
// noise wave, which ignores pitch and sounds anyway.
Bytes MakeSound(const std::string& soundName, const nlohmann::json& description) {
  const std::string where = "sound " + soundName;
  if (!description.is_object() || !description.contains("notes") || !description["notes"].is_array() ||
      description["notes"].empty())
    throw std::runtime_error(where + ": needs a \"notes\" list of [frequency, seconds]");
  const std::string wave = description.value("wave", std::string("sine"));
  if (wave != "sine" && wave != "square" && wave != "triangle" && wave != "saw" && wave != "noise")
    throw std::runtime_error(where + ": unknown wave \"" + wave + "\" (sine, square, triangle, saw, noise)");
  const double volume = description.value("volume", 0.4);
  // Written as a negation so that NaN is refused too.
  if (!(volume > 0 && volume <= 1)) throw std::runtime_error(where + ": volume must be in (0, 1]");
  const int rate = 22050;
  std::vector<std::int16_t> samples;
  std::mt19937 noise(12345);  // fixed seed: the same file on every build
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  // Counted in cycles and carried from note to note.
  double phase = 0;
  for (const auto& note : description["notes"]) {
    if (!note.is_array() || note.size() != 2 || !note[0].is_number() || !note[1].is_number())
      throw std::runtime_error(where + ": each note is [frequency, seconds]");
    const double freq = note[0].get<double>(), secs = note[1].get<double>();
    if (freq < 0 || freq > 10000 || secs <= 0 || secs > 30)
      throw std::runtime_error(where + ": note out of range (0..10000 Hz, up to 30 s)");
    // Rounds down to whole samples: 0.5 s gives 11025.
    const int n = static_cast<int>(secs * rate);
    for (int i = 0; i < n; ++i) {
      // Short attack and release so notes do not click.
      const double t = static_cast<double>(i) / rate;
      // Rises over 5 ms and falls over the last 20 ms. A note shorter than 25 ms never reaches
      // full level: one of 10 ms peaks at 0.4.
      const double env = std::min({1.0, t / 0.005, (secs - t) / 0.02});
      double v = 0;
      if (freq > 0 || wave == "noise") {
        const double p = phase - std::floor(phase);
        if (wave == "sine") v = std::sin(2 * std::numbers::pi * p);
        else if (wave == "square") v = p < 0.5 ? 1 : -1;
        else if (wave == "triangle") v = 4 * std::abs(p - 0.5) - 1;
        else if (wave == "saw") v = 2 * p - 1;
        else v = uni(noise);
      }
      // At 441 Hz this adds 0.02 per sample, so one cycle takes 50 samples.
      phase += freq / rate;
      // Scaling by 32000 stays below the 16-bit limit of 32767; volume 0.4 peaks at 12800.
      samples.push_back(static_cast<std::int16_t>(std::clamp(v * env * volume, -1.0, 1.0) * 32000));
    }
  }
  Bytes wav;
  // WAV numbers are little-endian; shifting writes the low byte first whatever the host's byte
  // order.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<std::uint8_t>(v));
    wav.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  // Copies exactly four characters without the terminator, so "fmt " needs its trailing blank.
  auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  // Counts everything after this field: 36 more header bytes plus the samples.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second, followed by bytes per sample frame and bits per sample; the three must
  // change together with the rate or sample format.
  u32(rate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return wav;
}

}  // namespace contentc
