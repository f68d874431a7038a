/*
 * Carries out calls on Windows-style font, bitmap and graphics objects with the platform text
 * library. A text call on Graphics checks its arguments, asks the Font for the face that fits the
 * current rendering hint, and then lays out or draws the text with that face. Failures are
 * returned and also kept in the object's last status, which goes back to Ok once it is read. A
 * Font opens each of its two faces at most once successfully and owns them, so the face pointers
 * handed around here are borrowed.
 */
#include "device/text/gdiplus_objects.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string_view>

#include "device/text/gdiplus_layer.h"
#include "platform/text/font.h"
#include "platform/text/string_layout.h"

namespace Gdiplus {
namespace {

bool IsSingleBit(TextRenderingHint hint) {
  return hint == TextRenderingHintSingleBitPerPixelGridFit ||
         hint == TextRenderingHintSingleBitPerPixel;
}

Status StatusOf(platform::text::FontError error) {
  // There is no default label, so compilers can warn about an enumerator without a case; a value
  // outside the list ends as GenericError.
  switch (error) {
    case platform::text::FontError::kNone: return Ok;
    case platform::text::FontError::kBadSize: return InvalidParameter;
    case platform::text::FontError::kNoFace: return FontFamilyNotFound;
    case platform::text::FontError::kFaceUnreadable: return FileNotFound;
  }
  return GenericError;
}

// Any negative length, not just -1, means up to the terminating NUL. Other lengths are taken as
// given, so the buffer must hold that many characters.
std::wstring_view TextOf(const wchar_t* text, int length) {
  if (!text) return {};
  if (length < 0) return std::wstring_view(text, std::wcslen(text));
  return std::wstring_view(text, static_cast<size_t>(length));
}

bool MeasuresTrailingSpaces(const StringFormat* format) {
  return format && (format->GetFormatFlags() & StringFormatFlagsMeasureTrailingSpaces) != 0;
}

}  // namespace

Font::Font(const LOGFONTA& description) : description_(description) {
  if (!GDIPLUS::IsStarted()) {
    creation_ = last_ = GdiplusNotInitialized;
    return;
  }
  // Opening the antialiased face right away makes a bad name or size show up at construction. The
  // failure is kept twice: last_ is cleared when read, while creation_ stays and marks the font as
  // unusable.
  if (!Face(TextRenderingHintAntiAlias)) creation_ = last_;
}

Font::~Font() = default;

Status Font::GetLastStatus() {
  Status status = last_;
  last_ = Ok;
  return status;
}

platform::text::Font* Font::Face(TextRenderingHint hint) {
  if (creation_ != Ok) {
    // Records the failure again on each call, because GetLastStatus may have cleared it since the
    // last one.
    last_ = creation_;
    return nullptr;
  }
  const bool sharp = IsSingleBit(hint);
  // A reference to the slot, so the face opened below is kept for later calls. Hints other than
  // the two single-bit ones share the smooth face. A failed open leaves the slot empty, and the
  // next call tries again.
  std::unique_ptr<platform::text::Font>& face = sharp ? sharp_ : smooth_;
  if (face) return face.get();
  platform::text::FontRequest request;
  // The length is bounded because a name may fill all 32 bytes without a terminating NUL.
  request.faceName.assign(description_.lfFaceName, FaceNameLength(description_));
  request.height = description_.lfHeight;
  request.weight = description_.lfWeight;
  request.italic = description_.lfItalic != 0;
  request.antialiased = !sharp;
  platform::text::FontError error = platform::text::FontError::kNone;
  face = platform::text::Font::Open(request, &error);
  if (!face) last_ = StatusOf(error);
  return face.get();
}

float Font::GetSize() const {
  // The smooth face is opened at construction, so its metrics are reported even when text is drawn
  // with the single-bit face. Without a face the result is 0.
  const platform::text::Font* face = smooth_ ? smooth_.get() : sharp_.get();
  return face ? face->Metrics().emHeight : 0.0f;
}

float Font::GetHeight() const {
  const platform::text::Font* face = smooth_ ? smooth_.get() : sharp_.get();
  return face ? face->Metrics().lineSpacing : 0.0f;
}

uint8_t Bitmap::CoverageAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return 0;
  return pixels_.at(x, y);
}

Status LockBits(const Bitmap& bitmap, const Rect& rect, BitmapData* data) {
  // Comparing with the bitmap size minus the rectangle size avoids a sum that could overflow. In a
  // bitmap 256 wide, X 250 with Width 10 is refused because 250 is more than 246.
  if (!data || rect.X < 0 || rect.Y < 0 || rect.Width < 0 || rect.Height < 0 ||
      rect.X > bitmap.GetWidth() - rect.Width || rect.Y > bitmap.GetHeight() - rect.Height)
    return InvalidParameter;
  const platform::text::CoverageBitmap& pixels = bitmap.Pixels();
  data->Width = rect.Width;
  data->Height = rect.Height;
  data->Stride = pixels.width;
  // Points into the bitmap's own storage without copying, so the bitmap must outlive the data.
  // With one byte per pixel and a width of 256, X 3 and Y 2 start at offset 515.
  data->Scan0 = pixels.pixels.data() + static_cast<size_t>(rect.Y) * pixels.width + rect.X;
  return Ok;
}

Status StringFormat::SetMeasurableCharacterRanges(int count, const CharacterRange* ranges) {
  if (count < 0 || (count > 0 && !ranges)) return InvalidParameter;
  // Replaces the earlier ranges; a count of 0 clears them, even with a null pointer. Whether they
  // fit a text is checked only in MeasureCharacterRanges.
  ranges_.assign(ranges, ranges + count);
  return Ok;
}

Status Graphics::Fail(Status status) {
  // Ok does not erase an earlier failure; only reading it through GetLastStatus does.
  if (status != Ok) last_ = status;
  return status;
}

Status Graphics::GetLastStatus() {
  Status status = last_;
  last_ = Ok;
  return status;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
    return Fail(InvalidParameter);
  hint_ = hint;
  return Ok;
}

Status Graphics::SetPageUnit(Unit unit) {
  // Text is laid out in pixels; other units are not used by the game.
  if (unit != UnitPixel && unit != UnitDisplay) return Fail(NotImplemented);
  unit_ = unit;
  return Ok;
}

Status Graphics::SetPageScale(float scale) {
  // Only exactly 1 is accepted, so the layout code can use coordinates without scaling them.
  if (scale != 1.0f) return Fail(NotImplemented);
  scale_ = scale;
  return Ok;
}

platform::text::Font* Graphics::FaceOf(Font* font) {
  if (!font) {
    Fail(InvalidParameter);
    return nullptr;
  }
  platform::text::Font* face = font->Face(hint_);
  // Moves the failure from the font to this object: reading it resets the font's status, and the
  // callers return last_ when they get null.
  if (!face) Fail(font->GetLastStatus());
  return face;
}

Status Graphics::MeasureString(const wchar_t* text, int length, Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds) {
  if (!bounds || !text) return Fail(InvalidParameter);
  platform::text::Font* face = FaceOf(font);
  if (!face) return last_;
  // Only the position of the layout rectangle is used below; its width and height neither wrap nor
  // limit the text.
  auto laid = platform::text::LayoutString(*face, TextOf(text, length),
                                           MeasuresTrailingSpaces(format));
  *bounds = RectF{layout.X, layout.Y, laid.box.width, laid.box.height};
  return Ok;
}

Status Graphics::MeasureCharacterRanges(const wchar_t* text, int length, Font* font,
                                        const RectF& layout, const StringFormat* format,
                                        int regionCount, Region* regions) {
  if (!text || !format || !regions || regionCount < format->GetMeasurableCharacterRangeCount())
    return Fail(InvalidParameter);
  platform::text::Font* face = FaceOf(font);
  if (!face) return last_;
  std::wstring_view view = TextOf(text, length);
  // The whole text is laid out once and each range's box is read from that result, so the boxes
  // agree with each other.
  auto laid = platform::text::LayoutString(*face, view, MeasuresTrailingSpaces(format));
  for (size_t i = 0; i < format->Ranges().size(); ++i) {
    const CharacterRange& range = format->Ranges()[i];
    // First is checked before it is subtracted, so the unsigned difference cannot wrap. With 5
    // characters, First 3 and Length 2 pass while Length 3 fails. Regions set before a bad range
    // keep their new bounds.
    if (range.First < 0 || range.Length < 0 || static_cast<size_t>(range.First) > view.size() ||
        static_cast<size_t>(range.Length) > view.size() - range.First)
      return Fail(InvalidParameter);
    auto box = platform::text::CharacterRangeBox(laid, range.First, range.Length);
    regions[i].SetBounds(box.empty() ? RectF{}
                                     : RectF{layout.X + box.x, layout.Y + box.y, box.width,
                                             box.height});
  }
  return Ok;
}

Status Graphics::DrawString(const wchar_t* text, int length, Font* font, const RectF& layout,
                            const StringFormat*, const SolidBrush* brush) {
  if (!text || !brush) return Fail(InvalidParameter);
  if (!target_) return Fail(WrongState);
  platform::text::Font* face = FaceOf(font);
  if (!face) return last_;
  // Stands for no clipping. Halved limits keep the difference between opposite edges within an
  // int.
  platform::text::PixelBox clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  if (layout.Width > 0 && layout.Height > 0) {
    // Rounds outwards so that partly covered pixels are still drawn: X 10.5 with Width 20 clips
    // from 10 to 31.
    clip.left = static_cast<int>(std::floor(layout.X));
    clip.top = static_cast<int>(std::floor(layout.Y));
    clip.right = static_cast<int>(std::ceil(layout.X + layout.Width));
    clip.bottom = static_cast<int>(std::ceil(layout.Y + layout.Height));
  }
  platform::text::DrawLaidOut(*face, target_->Pixels(), layout.X, layout.Y, TextOf(text, length),
                              brush->Ink(), &clip);
  return Ok;
}

Status Graphics::FillRectangle(const SolidBrush* brush, int x, int y, int width, int height) {
  if (!brush || width < 0 || height < 0) return Fail(InvalidParameter);
  if (!target_) return Fail(WrongState);
  // 64-bit sums: the far edges of a rectangle near the integer limits must not wrap.
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, target_->GetWidth());
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, target_->GetHeight());
  // The casts lose nothing: the size is not negative, so each sum is at least the start
  // coordinate, and the minimum caps it at the bitmap's size. x and y are passed on as given,
  // negative values included.
  target_->Pixels().Fill(x, y, static_cast<int>(right), static_cast<int>(bottom), brush->Ink());
  return Ok;
}

Status Graphics::Clear(ARGB color) {
  if (!target_) return Fail(WrongState);
  // The brush reduces the colour to its green byte, so 0xFF008000 fills with 128, and alpha, red
  // and blue have no effect.
  SolidBrush brush(color);
  target_->Pixels().Fill(0, 0, target_->GetWidth(), target_->GetHeight(), brush.Ink());
  return Ok;
}

}  // namespace Gdiplus
