#pragma once
// The few text-rasteriser objects the glyph cache and the font preview use, shaped after the
// original's GDI+ objects: a font made from a Windows font description, an 8-bit coverage
// bitmap standing in for the 5-6-5 memory bitmap, solid brushes, a string format with
// measurable character ranges, regions and a graphics object that measures and draws.
// Every object keeps the status of its last failed call.
#include <cstdint>
#include <memory>
#include <vector>

#include "device/text/gdiplus_status.h"
#include "device/text/logfont.h"
#include "platform/text/coverage_bitmap.h"

namespace platform::text {
class Font;
struct FontMetrics;
}  // namespace platform::text

namespace Gdiplus {

using ARGB = uint32_t;

enum TextRenderingHint : int {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};

enum Unit : int { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };

// String format flag: trailing white space counts when measuring.
inline constexpr int StringFormatFlagsMeasureTrailingSpaces = 0x800;
inline constexpr uint16_t LANG_NEUTRAL = 0;

struct RectF {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

struct Rect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

struct CharacterRange {
  int First = 0;
  int Length = 0;
};

class Font {
 public:
  // Made from the description as given (the cache passes a negative height).
  explicit Font(const LOGFONTA& description);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The status of the last failure, then Ok again.
  Status GetLastStatus();
  bool IsAvailable() const { return creation_ == Ok; }
  Unit GetUnit() const { return UnitWorld; }
  float GetSize() const;    // em height in pixels
  float GetHeight() const;  // line spacing in pixels
  const LOGFONTA& Description() const { return description_; }

  // The face laid out as the rendering hint asks (grid-fitted single bit, or antialiased);
  // null with the failure recorded when it cannot be opened.
  platform::text::Font* Face(TextRenderingHint hint);
  void SetStatus(Status status) {
    if (status != Ok) last_ = status;
  }

 private:
  LOGFONTA description_;
  Status creation_ = Ok;
  Status last_ = Ok;
  std::unique_ptr<platform::text::Font> smooth_;
  std::unique_ptr<platform::text::Font> sharp_;
};

class Bitmap {
 public:
  Bitmap(int width, int height) : pixels_(width, height) {}
  int GetWidth() const { return pixels_.width; }
  int GetHeight() const { return pixels_.height; }
  platform::text::CoverageBitmap& Pixels() { return pixels_; }
  const platform::text::CoverageBitmap& Pixels() const { return pixels_; }
  // Coverage of the pixel (0..255); 0 outside.
  uint8_t CoverageAt(int x, int y) const;

 private:
  platform::text::CoverageBitmap pixels_;
};

// Read access to a rectangle of a bitmap's coverage.
struct BitmapData {
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  const uint8_t* Scan0 = nullptr;
};
// InvalidParameter when the rectangle leaves the bitmap.
Status LockBits(const Bitmap& bitmap, const Rect& rect, BitmapData* data);

class SolidBrush {
 public:
  explicit SolidBrush(ARGB color) : color_(color) {}
  ARGB GetColor() const { return color_; }
  // The coverage value the brush lays down (its green level: white 255, black 0).
  uint8_t Ink() const { return static_cast<uint8_t>((color_ >> 8) & 0xFF); }

 private:
  ARGB color_;
};

class StringFormat {
 public:
  explicit StringFormat(int flags = 0, uint16_t language = LANG_NEUTRAL)
      : flags_(flags), language_(language) {}
  int GetFormatFlags() const { return flags_; }
  void SetFormatFlags(int flags) { flags_ = flags; }
  Status SetMeasurableCharacterRanges(int count, const CharacterRange* ranges);
  int GetMeasurableCharacterRangeCount() const { return static_cast<int>(ranges_.size()); }
  const std::vector<CharacterRange>& Ranges() const { return ranges_; }

 private:
  int flags_;
  uint16_t language_;
  std::vector<CharacterRange> ranges_;
};

class Region {
 public:
  void SetBounds(const RectF& bounds) { bounds_ = bounds; }
  void GetBounds(RectF* bounds) const { *bounds = bounds_; }
  bool IsEmpty() const { return bounds_.Width <= 0 || bounds_.Height <= 0; }

 private:
  RectF bounds_;
};

class Graphics {
 public:
  // Measures only (the original measures on the main window's device context).
  Graphics() = default;
  // Measures and draws into the bitmap, which must outlive this object.
  explicit Graphics(Bitmap* target) : target_(target) {}

  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return hint_; }
  Status SetPageUnit(Unit unit);
  Status SetPageScale(float scale);
  Status GetLastStatus();

  // `length` -1: up to the terminating NUL. The bounds are the layout box of one line at the
  // origin of `layout`.
  Status MeasureString(const wchar_t* text, int length, Font* font, const RectF& layout,
                       const StringFormat* format, RectF* bounds);
  // One region per measurable character range of the format.
  Status MeasureCharacterRanges(const wchar_t* text, int length, Font* font, const RectF& layout,
                                const StringFormat* format, int regionCount, Region* regions);
  // Draws one line into the target, clipped to the layout rectangle when it has a size.
  Status DrawString(const wchar_t* text, int length, Font* font, const RectF& layout,
                    const StringFormat* format, const SolidBrush* brush);
  Status FillRectangle(const SolidBrush* brush, int x, int y, int width, int height);
  Status Clear(ARGB color);
  void Flush() {}

 private:
  Status Fail(Status status);
  platform::text::Font* FaceOf(Font* font);

  Bitmap* target_ = nullptr;
  TextRenderingHint hint_ = TextRenderingHintSystemDefault;
  Unit unit_ = UnitDisplay;
  float scale_ = 1.0f;
  Status last_ = Ok;
};

}  // namespace Gdiplus
