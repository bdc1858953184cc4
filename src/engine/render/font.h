#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// The one UI font of the process, opened at each pixel size on demand. The file
// is the one given to `SetFontFile`, else the one the application's settings
// choose (EngineSettings::font: a file, or fontconfig's match for a family or a
// language), looked up again when the settings change.
class Fonts {
 public:
  static void SetFontFile(const std::string& path);
  // The file in use (looked up on first call); empty when none was found.
  static const std::string& FontFile();
  // The font at that pixel size and style, or null (logged once) without a font; a file that
  // failed to open is tried again only once it is named again.
  static TTF_Font* Get(int pixel_size, FontStyle style = FontStyle::Normal);
  // A line of text rendered white on transparent; cached, so repeated frames
  // reuse it. Null for empty text or without a font.
  static std::shared_ptr<Texture> Line(const std::string& utf8, int pixel_size, FontStyle style);
  // Width in pixels of a line at that size.
  static int MeasureWidth(const std::string& utf8, int pixel_size, FontStyle style);
  static int LineSkip(int pixel_size, FontStyle style);
  // Forgets rendered lines not used for `frames` calls of this function.
  static void EndFrame(int frames = 120);
  // Closes every font (tests, shutdown).
  static void Shutdown();
};

// Looks up a font file by family (or a language such as "zh-cn") through
// fontconfig. Empty when nothing matches.
std::string FindFontFile(const std::string& family, const std::string& lang);

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrap { Wrap, Overflow };
enum class VerticalWrap { Truncate, Overflow };

struct TextSettings {
  int pixel_size = 14;
  FontStyle style = FontStyle::Normal;
  HorizontalWrap horizontal = HorizontalWrap::Wrap;
  VerticalWrap vertical = VerticalWrap::Truncate;
  float line_spacing = 1.0f;
};

struct TextLine {
  std::string text;
  int width = 0;  // pixels
};

struct TextLayout {
  std::vector<TextLine> lines;
  int line_height = 0;  // pixels between baselines
  int width = 0;        // widest line
  int height = 0;       // all lines
};

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char lead);

// Breaks `utf8` into lines for a box `box_width` x `box_height` pixels: at
// newlines, and (when wrapping) between words or between any two CJK
// characters. With vertical truncation, lines that do not fit fully are dropped.
TextLayout LayoutText(const std::string& utf8, const TextSettings& settings, float box_width,
                      float box_height);

}  // namespace engine::render
