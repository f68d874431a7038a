/*
 * Opens a scalable font from a Windows-style request, then measures and draws text with FreeType.
 * Open resolves the face name to a file, derives the metrics from the font's tables, sets the
 * pixel size and decides whether bold or italic must be synthesised. Advance and Draw both go
 * through LoadGlyph, which leaves the adjusted outline in the face's single glyph slot, so each
 * load replaces the one before. That slot and the advance cache have no lock here, so one Font
 * must not be used by two threads at once.
 */
#include "platform/text/font.h"

#include "platform/text/freetype_library.h"

#include <freetype/ftoutln.h>
#include <freetype/tttables.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/text/face_file.h"
#include "platform/text/face_names.h"

namespace platform::text {
namespace {

constexpr int kLargestHeight = 1000;  // pixels; larger sizes are refused rather than rendered
constexpr int kDefaultEmHeight = 12;
constexpr FT_Fixed kItalicShear = 0x0366A;  // tan(12 degrees) in 16.16

// The face's vertical extent in font units, as Windows measures a TrueType cell.
struct DesignMetrics {
  double unitsPerEm = 1000;
  double ascent = 800;
  double descent = 200;
  double externalLeading = 0;
  double averageWidth = 0;  // 0 when the face does not say
  double maxAdvance = 0;
};

DesignMetrics ReadDesignMetrics(FT_Face face) {
  DesignMetrics design;
  design.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  double typoAscent = face->ascender;
  // FreeType gives the descender as a negative number below the baseline; here descent is a
  // positive distance.
  double typoDescent = -static_cast<double>(face->descender);
  double lineGap = 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (hhea) {
    typoAscent = hhea->Ascender;
    typoDescent = -static_cast<double>(hhea->Descender);
    lineGap = hhea->Line_Gap;
    design.maxAdvance = hhea->advance_Width_Max;
  }
  design.ascent = typoAscent;
  design.descent = typoDescent;
  // FreeType marks a missing OS/2 table with version 0xFFFF. The Windows ascent and descent
  // replace the hhea values when their sum is positive.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    design.ascent = os2->usWinAscent;
    design.descent = os2->usWinDescent;
    design.averageWidth = std::max<int>(os2->xAvgCharWidth, 0);
  }
  // Open divides by this sum, so it must be above zero.
  if (design.ascent + design.descent <= 0) {
    design.ascent = design.unitsPerEm * 0.8;
    design.descent = design.unitsPerEm * 0.2;
  }
  // The line gap counts only as far as the cell has not already absorbed it. With a gap of 300, a
  // cell of 1300 and hhea extents of 1100, 100 units remain; with a gap of 100 the result is 0.
  design.externalLeading =
      std::max(0.0, lineGap - ((design.ascent + design.descent) - (typoAscent + typoDescent)));
  return design;
}

// 26.6 fixed point holds 64ths of a pixel: 1.5 pixels become 96.
FT_F26Dot6 ToF26Dot6(double pixels) { return static_cast<FT_F26Dot6>(std::lround(pixels * 64)); }

// The clip must lie inside the target, because pixels are written with no other bounds check; Draw
// ensures this by intersecting it with the image.
void LayCoverage(CoverageBitmap& target, const PixelBox& clip, int left, int top,
                 const FT_Bitmap& bitmap, uint8_t ink) {
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    int y = top + static_cast<int>(row);
    if (y < clip.top || y >= clip.bottom) continue;
    // The pitch is signed, so the row is widened to a signed type before multiplying.
    const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    uint8_t* line = target.row(y);
    for (unsigned column = 0; column < bitmap.width; ++column) {
      int x = left + static_cast<int>(column);
      if (x < clip.left || x >= clip.right) continue;
      // Mono bitmaps hold eight pixels per byte, the leftmost in the highest bit: column 10 is bit
      // 5 of byte 1. A set bit counts as full coverage.
      int coverage = mono ? ((source[column >> 3] >> (7 - (column & 7))) & 1) * 255
                          : source[column];
      if (coverage == 0) continue;
      int value = line[x];
      // Moves the old value towards the ink in proportion to coverage: from 100 with ink 200 and
      // coverage 128 it becomes 150. Ink may thus also darken what is there.
      line[x] = static_cast<uint8_t>(value + (ink - value) * coverage / 255);
    }
  }
}

}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (!face) return;
    // Closing a face changes the shared library object, so it takes the same lock as opening one.
    // A Font must therefore not be destroyed by code that holds this lock.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Done_Face(face);
  }
};

const char* FontErrorText(FontError error) {
  switch (error) {
    case FontError::kNone: return "no error";
    case FontError::kBadSize: return "font size out of range";
    case FontError::kNoFace: return "no font face is installed";
    case FontError::kFaceUnreadable: return "font file cannot be read";
  }
  return "unknown font error";
}

bool TextLibraryAvailable() {
  std::lock_guard<std::mutex> guard(FreeTypeLock());
  return FreeTypeLibrary() != nullptr;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

Font::Font() = default;
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const FontRequest& request, FontError* error) {
  FontError ignored;
  // Gives the code below a place to write the error even when the caller passed none.
  FontError& failure = error ? *error : ignored;
  failure = FontError::kNone;
  // 64-bit so that the smallest 32-bit value has an absolute value.
  const int64_t height = request.height;
  const int64_t width = std::llabs(static_cast<int64_t>(request.width));
  if (std::llabs(height) > kLargestHeight || width > kLargestHeight) {
    failure = FontError::kBadSize;
    return nullptr;
  }
  ResolvedFace resolved = ResolveFaceName(request.faceName);
  if (resolved.family.empty()) {
    failure = FontError::kNoFace;
    return nullptr;
  }
  const bool wantBold = request.weight >= 600;
  FaceFile file = FindFaceFile(resolved.family, wantBold, request.italic);
  if (file.path.empty()) {
    failure = FontError::kNoFace;
    return nullptr;
  }

  std::unique_ptr<Font> font(new Font);
  font->face_ = std::make_unique<Face>();
  {
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Library library = FreeTypeLibrary();
    if (!library || FT_New_Face(library, file.path.c_str(), file.index, &font->face_->face) != 0) {
      // With a null handle the destructor of Face returns early, so a face that never opened is
      // not closed.
      font->face_->face = nullptr;
      failure = FontError::kFaceUnreadable;
      return nullptr;
    }
  }
  FT_Face face = font->face_->face;
  // Bold, slant and sub-pixel placement all work on outlines, which a bitmap-only face lacks.
  if (!FT_IS_SCALABLE(face)) {
    failure = FontError::kFaceUnreadable;
    return nullptr;
  }
  font->family_ = resolved.family;
  font->antialiased_ = request.antialiased;

  const DesignMetrics design = ReadDesignMetrics(face);
  const double cellUnits = design.ascent + design.descent;
  FontMetrics& m = font->metrics_;
  double em;
  // A positive height is the whole cell, a negative one the em, and 0 selects the default em. With
  // 1000 units per em, ascent 900 and descent 300, height 24 gives em 20, ascent 18, descent 6 and
  // internal leading 4; height -24 gives em 24.
  if (height > 0) {
    em = static_cast<double>(height) * design.unitsPerEm / cellUnits;
    double scale = static_cast<double>(height) / cellUnits;
    m.ascent = static_cast<int>(std::lround(design.ascent * scale));
    // Taken as the remainder, not rounded on its own, so that ascent and descent add up to exactly
    // the requested height.
    m.descent = static_cast<int>(height) - m.ascent;
    m.internalLeading = static_cast<int>(height - std::lround(em));
  } else {
    em = height < 0 ? static_cast<double>(-height) : kDefaultEmHeight;
    double scale = em / design.unitsPerEm;
    m.ascent = static_cast<int>(std::lround(design.ascent * scale));
    m.descent = static_cast<int>(std::lround(design.descent * scale));
    m.internalLeading = m.ascent + m.descent - static_cast<int>(em);
  }
  const double scale = em / design.unitsPerEm;
  m.emHeight = static_cast<float>(em);
  m.cellHeight = m.ascent + m.descent;
  m.externalLeading = static_cast<int>(std::lround(design.externalLeading * scale));
  m.baseline = static_cast<float>(design.ascent * scale);
  m.lineSpacing = static_cast<float>((cellUnits + design.externalLeading) * scale);
  m.weight = request.weight;
  m.italic = request.italic;

  // Half an em stands in when the font states no average width.
  const double naturalAverage = design.averageWidth > 0 ? design.averageWidth * scale : em / 2;
  double xScale = 1.0;
  // A requested width stretches the glyphs horizontally: 15 against a natural average of 10 gives
  // a scale of 1.5. Width 0 keeps the natural proportions.
  if (width > 0 && naturalAverage > 0) xScale = static_cast<double>(width) / naturalAverage;
  m.averageCharWidth = static_cast<int>(std::lround(naturalAverage * xScale));
  m.maxCharWidth = static_cast<int>(std::lround(design.maxAdvance * scale * xScale));

  FT_Size_RequestRec size{};
  size.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  size.width = ToF26Dot6(em * xScale);
  size.height = ToF26Dot6(em);
  // The size must be set before the advances are probed below, since LoadGlyph scales to the
  // current size.
  if (size.height < 1 || size.width < 1 || FT_Request_Size(face, &size) != 0) {
    failure = FontError::kBadSize;
    return nullptr;
  }

  // Windows makes missing weights and slants by thickening and slanting the regular outline.
  // The face's own weight and slant: fontconfig reports what it would synthesise instead.
  int faceWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWeightClass > 0)
    faceWeight = os2->usWeightClass;
  const bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  if (wantBold && faceWeight < 600) {
    // The thickening is 1/32 of the em but at least one pixel, in 64ths. Em 48 gives 96, or 1.5
    // pixels; without antialiasing this is rounded to 128, two whole pixels. It must be settled
    // before the first Advance, which caches widths that include it.
    long strength = std::max<long>(64, std::lround(em * 64 / 32));
    if (!request.antialiased) strength = (strength + 32) & ~63L;
    font->embolden_ = strength;
  }
  font->shear_ = request.italic && !faceItalic;

  if (FT_IS_FIXED_WIDTH(face)) {
    m.variablePitch = false;
  } else {
    // CJK faces are not marked fixed-width (their full-width forms are twice as wide), so a
    // face whose Latin letters all share one advance counts as fixed-pitch, as Windows says.
    const char32_t probes[] = {U'i', U'W', U'M', U'.', U'1', U'l'};
    float first = font->Advance(probes[0]);
    m.variablePitch = false;
    // Exact comparison suffices, as equal advances come from the same calculation.
    for (char32_t c : probes)
      if (font->Advance(c) != first) m.variablePitch = true;
  }
  return font;
}

bool Font::LoadGlyph(char32_t c) {
  FT_Face face = face_->face;
  // A character the face lacks gives index 0, the font's missing-glyph shape, and does not count
  // as a failure.
  FT_UInt index = FT_Get_Char_Index(face, c);
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (antialiased_ ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, index, flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  // Widens strokes only horizontally, so the height of the glyph stays as it was.
  if (embolden_ > 0) FT_Outline_EmboldenXY(&slot->outline, embolden_, 0);
  if (shear_) {
    // Shifts each point right by about 0.21 of its height above the baseline; points on the
    // baseline stay put.
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  return true;
}

float Font::Advance(char32_t c) {
  if (auto found = advances_.find(c); found != advances_.end()) return found->second;
  float advance = 0;
  if (LoadGlyph(c)) {
    FT_GlyphSlot slot = face_->face->glyph;
    // Emboldening the outline leaves the slot's advance unchanged, so the extra width is added
    // here. Antialiased text uses the unhinted 16.16 advance and keeps its fraction; otherwise the
    // 26.6 advance is rounded to whole pixels, 680 giving 11.
    if (antialiased_)
      advance = static_cast<float>(slot->linearHoriAdvance / 65536.0 + embolden_ / 64.0);
    else
      advance = static_cast<float>((slot->advance.x + 32) / 64 + embolden_ / 64);
  }
  // A glyph that fails to load is remembered with advance 0, so it takes no room and is not tried
  // again.
  advances_.emplace(c, advance);
  return advance;
}

float Font::Advance(std::wstring_view text) {
  float sum = 0;
  // Widths are simply added, without kerning; Draw moves its pen by the same advances, so measured
  // and drawn widths agree.
  for (wchar_t c : text) sum += Advance(static_cast<char32_t>(c));
  return sum;
}

void Font::Draw(CoverageBitmap& target, float x, float y, std::wstring_view text, uint8_t ink,
                const PixelBox* clip) {
  FT_Face face = face_->face;
  PixelBox area{0, 0, target.width, target.height};
  if (clip) {
    area.left = std::max(area.left, clip->left);
    area.top = std::max(area.top, clip->top);
    area.right = std::min(area.right, clip->right);
    area.bottom = std::min(area.bottom, clip->bottom);
  }
  float pen = x;
  // The y passed in is the top of the cell, not the baseline.
  const float baseline = y + metrics_.baseline;
  for (wchar_t wc : text) {
    const char32_t c = static_cast<char32_t>(wc);
    // Fetched before LoadGlyph, because an advance not yet cached loads into the same glyph slot.
    const float advance = Advance(c);
    // White space and glyphs that cannot be drawn are skipped, but the pen still moves past them.
    if (!IsWhiteSpace(c) && LoadGlyph(c) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_GlyphSlot slot = face->glyph;
      float penX = antialiased_ ? pen : std::round(pen);
      float baseY = antialiased_ ? baseline : std::round(baseline);
      int wholeX = static_cast<int>(std::floor(penX));
      int wholeY = static_cast<int>(std::floor(baseY));
      // The fractions move the outline itself, so antialiased text keeps sub-pixel positions.
      FT_Outline_Translate(&slot->outline, ToF26Dot6(penX - wholeX), -ToF26Dot6(baseY - wholeY));
      FT_Render_Mode mode = antialiased_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
      // Rendering replaces the outline with a bitmap in the slot. Its bitmap_top counts upwards
      // from the baseline, so it is subtracted to find the first image row.
      if (FT_Render_Glyph(slot, mode) == 0)
        LayCoverage(target, area, wholeX + slot->bitmap_left, wholeY - slot->bitmap_top, slot->bitmap,
                    ink);
    }
    pen += advance;
  }
}

}  // namespace platform::text
