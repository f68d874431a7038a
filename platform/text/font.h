#pragma once
// A font face at one size, opened from a Windows-style font description, that measures and
// rasterises text into coverage images. Text is UTF-32 (wchar_t). Not thread-safe: one thread
// uses a font at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text/coverage_bitmap.h"

namespace platform::text {

struct FontRequest {
  std::string faceName;  // code page 932, as a Windows font description holds it
  // Negative: the em (character) height in pixels. Positive: the cell height (ascent + descent).
  // 0: a default em height of 12.
  int32_t height = 0;
  int32_t width = 0;  // average character width in pixels; 0 keeps the face's proportions
  int32_t weight = 400;
  bool italic = false;
  bool antialiased = true;  // false: one bit per pixel, grid-fitted
};

// Pixel metrics, as Windows reports them for a TrueType face.
struct FontMetrics {
  float emHeight = 0;       // pixels per em
  int ascent = 0;           // cell top to baseline
  int descent = 0;          // baseline to cell bottom
  int cellHeight = 0;       // ascent + descent
  int internalLeading = 0;  // cellHeight - em height
  int externalLeading = 0;  // extra space the face wants between lines
  int averageCharWidth = 0;
  int maxCharWidth = 0;
  float baseline = 0;       // top of a line to its baseline, unrounded
  float lineSpacing = 0;    // baseline to baseline
  bool variablePitch = false;
  int weight = 400;         // the weight asked for
  bool italic = false;
};

enum class FontError { kNone, kBadSize, kNoFace, kFaceUnreadable };
const char* FontErrorText(FontError error);

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Null on failure, with the reason in `error`.
  static std::unique_ptr<Font> Open(const FontRequest& request, FontError* error);

  const FontMetrics& Metrics() const { return metrics_; }
  const std::string& Family() const { return family_; }
  bool Antialiased() const { return antialiased_; }
  bool SyntheticBold() const { return embolden_ > 0; }
  bool SyntheticItalic() const { return shear_; }

  // The pen advance of one character, in pixels (whole pixels for grid-fitted fonts).
  float Advance(char32_t c);
  // The sum of the advances.
  float Advance(std::wstring_view text);

  // Draws `text` on one line: the first pen position is x, the line's top is y (the baseline
  // lies Metrics().baseline below it). Coverage is laid over the image as ink of `ink`
  // (255 white, 0 black) over what is there. Parts outside the image, and outside `clip` when
  // one is given, are left alone.
  void Draw(CoverageBitmap& target, float x, float y, std::wstring_view text, uint8_t ink = 255,
            const PixelBox* clip = nullptr);

 private:
  struct Face;
  Font();
  bool LoadGlyph(char32_t c);

  std::unique_ptr<Face> face_;
  std::string family_;
  FontMetrics metrics_;
  bool antialiased_ = true;
  long embolden_ = 0;  // outline growth in 26.6 pixels
  bool shear_ = false;
  std::unordered_map<char32_t, float> advances_;
};

// Whether the rasteriser library started (fonts cannot open without it).
bool TextLibraryAvailable();

// White space in the sense of Unicode's space class (U+0020, U+3000, tabs, line ends ...).
bool IsWhiteSpace(char32_t c);

}  // namespace platform::text
