/*
 * Finds, opens and caches the UI font, renders lines of text to textures, and breaks text into
 * lines for a box. One function-local state holds a font per size and style, and a texture per
 * size, style and string. Opening and measuring go through Get, which first lets FontFile compare
 * the settings version and drop whatever was made under earlier settings. LayoutText measures with
 * the same fonts Line renders with, and EndFrame advances the counter by which unused textures age
 * out.
 */
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <tuple>

#include "engine/core/settings.h"
#include "engine/log/log.h"

namespace engine::render {
namespace {

struct State {
  // May end in ":index=N" when fontconfig chose a later face of a collection; empty when no font
  // was found.
  std::string file;
  bool named = false;      // given to SetFontFile: the settings no longer choose
  bool looked_up = false;  // `file` follows the settings of `version`
  std::uint64_t version = 0;
  // Set after the first logged failure so later ones stay silent; Shutdown clears it, so a newly
  // named file can log again.
  bool warned = false;
  // Null for a size and style whose open failed: it is not tried again until the file is named anew.
  std::map<std::pair<int, int>, TTF_Font*> fonts;
  struct Cached {
    std::shared_ptr<Texture> tex;
    // The value of `frame` when Line last returned this texture.
    long last_used = 0;
  };
  std::map<std::tuple<int, int, std::string>, Cached> lines;
  long frame = 0;
  // Fonts close at exit, so nothing of them is left behind.
  ~State() {
    lines.clear();
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
    fonts.clear();
    // Comes after the closing loop, because fonts have to be closed while the library is still
    // initialised.
    if (TTF_WasInit()) TTF_Quit();
  }
};

// Built on first use, so it is ready whatever the order in which static objects are initialised.
State& S() {
  static State s;
  return s;
}

int StyleBits(FontStyle st) {
  switch (st) {
    case FontStyle::Bold: return TTF_STYLE_BOLD;
    case FontStyle::Italic: return TTF_STYLE_ITALIC;
    case FontStyle::BoldAndItalic: return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    default: return TTF_STYLE_NORMAL;
  }
}

// Face index inside a font collection (".ttc"), from fontconfig's ":index" suffix.
std::pair<std::string, long> SplitIndex(const std::string& file) {
  auto pos = file.rfind(":index=");
  if (pos == std::string::npos) return {file, 0};
  // 7 is the length of ":index=", so "a.ttc:index=2" becomes "a.ttc" and 2.
  return {file.substr(0, pos), std::atol(file.c_str() + pos + 7)};
}

}  // namespace

std::string FindFontFile(const std::string& family, const std::string& lang) {
  if (!FcInit()) return {};
  FcPattern* pat = FcPatternCreate();
  if (!family.empty())
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!lang.empty())
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
  // Both substitutions must run before FcFontMatch, which expects a completed pattern. The match
  // is the nearest font, not necessarily the family asked for.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  std::string out;
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // Copied now, since the string belongs to `match` and goes away with it.
      out = reinterpret_cast<const char*>(file);
      // Index 0 is left out because SplitIndex reads a missing suffix as 0.
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && index > 0)
        out += ":index=" + std::to_string(index);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  // One lookup per process: fontconfig's caches are not kept.
  FcFini();
  return out;
}

void Fonts::SetFontFile(const std::string& path) {
  // Fonts and lines of the previous file must go first, since their cache keys do not include the
  // path.
  Shutdown();
  S().file = path;
  S().named = true;
}

const std::string& Fonts::FontFile() {
  State& s = S();
  // The returned reference is to the shared state, so its text changes with a later lookup or
  // SetFontFile.
  if (s.named || (s.looked_up && s.version == SettingsVersion())) return s.file;
  // First use, or the application's settings changed since the lookup.
  if (s.looked_up) Shutdown();
  // Marked before the search, so a search that finds nothing is not repeated until the settings
  // version changes.
  s.looked_up = true;
  s.version = SettingsVersion();
  const auto& font = Settings().font;
  if (!font.file.empty()) {
    s.file = font.file;
  } else {
    // A configured family is tried together with the language; if that gives no file, the language
    // alone decides.
    s.file = font.family.empty() ? std::string() : FindFontFile(font.family, font.language);
    if (s.file.empty()) s.file = FindFontFile("", font.language);
  }
  return s.file;
}

TTF_Font* Fonts::Get(int pixel_size, FontStyle style) {
  State& s = S();
  FontFile();  // drops fonts opened under earlier settings
  if (pixel_size < 1) pixel_size = 1;
  auto key = std::make_pair(pixel_size, StyleBits(style));
  // A stored null is returned here too, which is how a failed open is remembered.
  if (auto it = s.fonts.find(key); it != s.fonts.end()) return it->second;
  // This failure is not stored in `fonts`, so the next call tries TTF_Init again, without logging
  // twice.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (!s.warned) log::Error(std::string("fonts: TTF_Init failed: ") + TTF_GetError());
    s.warned = true;
    return nullptr;
  }
  auto [path, index] = SplitIndex(FontFile());
  TTF_Font* f = path.empty() ? nullptr : TTF_OpenFontIndex(path.c_str(), pixel_size, index);
  if (!f) {
    if (!s.warned)
      log::Error("fonts: no usable font (" + (path.empty() ? std::string("none found") : path) +
                 "): " + TTF_GetError());
    s.warned = true;
    s.fonts[key] = nullptr;  // every text asks each frame; the file is not opened again for each
    return nullptr;
  }
  // The style belongs to the font handle; with the style bits in the key, a handle never has to be
  // restyled.
  TTF_SetFontStyle(f, key.second);
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  s.fonts[key] = f;
  return f;
}

std::shared_ptr<Texture> Fonts::Line(const std::string& utf8, int pixel_size, FontStyle style) {
  if (utf8.empty()) return nullptr;
  State& s = S();
  auto key = std::make_tuple(pixel_size, StyleBits(style), utf8);
  if (auto it = s.lines.find(key); it != s.lines.end()) {
    it->second.last_used = s.frame;
    return it->second.tex;
  }
  TTF_Font* f = Get(pixel_size, style);
  if (!f) return nullptr;
  // Rendered white so that the tint given at draw time sets the colour, and one texture serves
  // every colour.
  SDL_Surface* surf = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surf) return nullptr;
  auto tex = std::make_shared<Texture>(surf);
  // The cache and the caller share ownership, so a texture dropped by EndFrame lives on while
  // someone still holds it.
  s.lines[key] = {tex, s.frame};
  return tex;
}

int Fonts::MeasureWidth(const std::string& utf8, int pixel_size, FontStyle style) {
  if (utf8.empty()) return 0;
  TTF_Font* f = Get(pixel_size, style);
  if (!f) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

int Fonts::LineSkip(int pixel_size, FontStyle style) {
  TTF_Font* f = Get(pixel_size, style);
  // Without a font the pixel size stands in, so layouts still get a line height.
  return f ? TTF_FontLineSkip(f) : pixel_size;
}

void Fonts::EndFrame(int frames) {
  State& s = S();
  ++s.frame;
  for (auto it = s.lines.begin(); it != s.lines.end();) {
    // With `frames` at 120, a line last used at frame 10 is kept at 130 and dropped at 131.
    if (s.frame - it->second.last_used > frames) it = s.lines.erase(it);
    else ++it;
  }
}

// Pointers obtained from Get are invalid after this. The file choice and the initialised library
// stay, so the next Get simply opens the font again.
void Fonts::Shutdown() {
  State& s = S();
  s.lines.clear();
  for (auto& [k, f] : s.fonts)
    if (f) TTF_CloseFont(f);
  s.fonts.clear();
  s.warned = false;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The high bits of the lead byte give the length: 0xE4 >> 4 is 0xE, so 3 bytes. Continuation
  // bytes fall through to 1, so a caller stepping by the result always advances.
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

namespace {

// Tokens: a run of word characters, a run of spaces, or one other character
// (each CJK character is its own token, so lines may break between them).
std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Limited to the bytes left, for a sequence cut off at the end of the string.
    std::size_t n = std::min(Utf8SequenceLength(c), s.size() - i);
    if (c == ' ' || c == '\t') {
      std::size_t j = i;
      while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
      out.push_back(s.substr(i, j - i));
      i = j;
    } else if (c < 0x80) {
      std::size_t j = i;
      while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80 && s[j] != ' ' &&
             s[j] != '\t')
        ++j;
      out.push_back(s.substr(i, j - i));
      i = j;
    } else {
      out.push_back(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string RTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

TextLayout LayoutText(const std::string& utf8, const TextSettings& st, float box_width,
                      float box_height) {
  TextLayout out;
  out.line_height = static_cast<int>(Fonts::LineSkip(st.pixel_size, st.style) * st.line_spacing);
  if (out.line_height < 1) out.line_height = 1;
  auto measure = [&](const std::string& t) { return Fonts::MeasureWidth(t, st.pixel_size, st.style); };
  // A box width of zero or less turns wrapping off.
  bool wrap = st.horizontal == HorizontalWrap::Wrap && box_width > 0;

  std::vector<std::string> paragraphs;
  {
    std::size_t start = 0;
    // Runs one past the end so the last paragraph is pushed without a newline: "a\n" gives "a" and
    // "", and empty text gives one empty paragraph.
    for (std::size_t i = 0; i <= utf8.size(); ++i)
      if (i == utf8.size() || utf8[i] == '\n') {
        std::string p = utf8.substr(start, i - start);
        if (!p.empty() && p.back() == '\r') p.pop_back();
        paragraphs.push_back(p);
        start = i + 1;
      }
  }
  for (const auto& para : paragraphs) {
    if (!wrap) {
      out.lines.push_back({para, measure(para)});
      continue;
    }
    std::string line;
    auto push_line = [&](const std::string& l) {
      std::string t = RTrim(l);
      out.lines.push_back({t, measure(t)});
    };
    // Lets blanks at the very start of a paragraph through, so its indentation survives.
    bool first = true;
    for (const auto& tok : Tokens(para)) {
      bool space = tok[0] == ' ' || tok[0] == '\t';
      if (line.empty() && space && !first) continue;  // no blanks at the start of a wrapped line
      first = false;
      std::string cand = line + tok;
      // Trailing blanks are not measured, so a space hanging over the edge does not force a break.
      if (measure(RTrim(cand)) <= box_width) {
        line = cand;
        continue;
      }
      // Reached only when the line is already too wide by itself, as with a single character wider
      // than the box.
      if (space) {
        push_line(line);
        line.clear();
        continue;
      }
      if (!RTrim(line).empty()) push_line(line);
      line.clear();
      if (measure(tok) <= box_width) {
        line = tok;
        continue;
      }
      // A word wider than the box is cut between characters.
      std::size_t i = 0;
      while (i < tok.size()) {
        std::size_t n = std::min(Utf8SequenceLength(static_cast<unsigned char>(tok[i])), tok.size() - i);
        std::string next = line + tok.substr(i, n);
        // A line takes at least one character even if that is too wide, so the cutting always
        // moves on in a very narrow box.
        if (!line.empty() && measure(next) > box_width) {
          push_line(line);
          line = tok.substr(i, n);
        } else {
          line = next;
        }
        i += n;
      }
    }
    // Also pushes the empty line of an empty paragraph, so blank lines keep their height.
    push_line(line);
  }
  if (st.vertical == VerticalWrap::Truncate && box_height > 0) {
    int fontHeight = std::max(1, static_cast<int>(Fonts::LineSkip(st.pixel_size, st.style)));
    std::size_t fit = 0;
    // The last line needs only its font height, not the full spacing. With line height 20, font
    // height 18 and a 58 pixel box, the bottoms are 18, 38 and 58, so three lines fit. The half
    // pixel absorbs fractional box sizes.
    while (fit < out.lines.size() &&
           static_cast<float>(fit * out.line_height + fontHeight) <= box_height + 0.5f)
      ++fit;
    out.lines.resize(fit);
  }
  // Measured after truncation, so dropped lines do not widen the result.
  for (const auto& l : out.lines) out.width = std::max(out.width, l.width);
  if (!out.lines.empty())
    out.height = static_cast<int>((out.lines.size() - 1) * out.line_height) +
                 Fonts::LineSkip(st.pixel_size, st.style);
  return out;
}

}  // namespace engine::render
