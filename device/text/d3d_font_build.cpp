/*
 * Fills a shared font object with its metrics and glyph stores. A measuring context and the GDI+
 * font come first; the ASCII characters are then either rasterised onto a sheet texture or only
 * measured. Their height feeds the choice of the glyph cell, and the cell decides how many slots
 * the glyph cache holds, so the steps cannot be reordered. A sheet that fails is dropped without
 * failing the build; a cache texture that fails ends it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "device/text/ascii_sheet_layout.h"
#include "device/text/d3d_font.h"
#include "device/text/d3d_font_metrics.h"
#include "device/text/gdiplus_layer.h"

namespace {

constexpr int kFirstSheetSide = 128;
constexpr int kLargestSheetSide = 4096;

struct MeasuredChar {
  AsciiBox box;  // width without the 2 added for the sheet
  float originX = 0;
  float originY = 0;
};

bool MeasureAscii(D3DFont::SSharedObject& object, Gdiplus::Font* font, wchar_t c,
                  MeasuredChar* out) {
  Gdiplus::Region region;
  Gdiplus::RectF bounds;
  if (object.graphics->MeasureCharacterRanges(&c, 1, font, {}, object.format.get(), 1,
                                              &region) != Gdiplus::Ok)
    return false;
  // A character may measure as an empty region, as blanks can; the plain string measure then
  // supplies its size.
  if (region.IsEmpty()) {
    if (object.graphics->MeasureString(&c, 1, font, {}, object.format.get(), &bounds) !=
        Gdiplus::Ok)
      return false;
  } else {
    region.GetBounds(&bounds);
  }
  out->box.width = static_cast<int>(std::lround(bounds.Width));
  out->box.height = static_cast<int>(std::lround(bounds.Height));
  // Where the character starts inside its layout box; BuildSheet subtracts it when drawing.
  // Negative starts count as 0.
  out->originX = std::max(bounds.X, 0.0f);
  out->originY = std::max(bounds.Y, 0.0f);
  return true;
}

std::string FaceName(const LOGFONTA& font) {
  return std::string(font.lfFaceName, FaceNameLength(font));
}

bool BuildSheet(D3DFont::SSharedObject& object, Gdiplus::Font* font) {
  const LOGFONTA& description = object.description.logFont;
  MeasuredChar measured[kAsciiSheetCharacters];
  AsciiBox boxes[kAsciiSheetCharacters];
  const bool fixedPitch = IsFixedPitchFace(description);
  platform::text::FontMetrics metrics;
  const bool haveMetrics = fixedPitch && GetFontOutlineMetrics(description, &metrics);
  for (int i = 0; i < kAsciiSheetCharacters; ++i) {
    if (!MeasureAscii(object, font, static_cast<wchar_t>(0x20 + i), &measured[i])) return false;
    boxes[i] = measured[i].box;
    if (haveMetrics) boxes[i].width = metrics.averageCharWidth;
    boxes[i].width += 2;
  }
  platform::win::RECT places[kAsciiSheetCharacters];
  int side = kFirstSheetSide;
  while (!LayoutAsciiSheet(side, boxes, places)) {
    // Tries 128, 256 and so on up to 4096; past that the sheet is given up and the caller falls
    // back to measuring.
    side *= 2;
    if (side > kLargestSheetSide) return false;
  }

  const std::string face = FaceName(description);
  char workName[96];
  char videoName[96];
  std::snprintf(workName, sizeof workName, "ANSI(Tmp):%s(%d)", face.c_str(),
                static_cast<int>(description.lfHeight));
  std::snprintf(videoName, sizeof videoName, "ANSI:%s(%d)", face.c_str(),
                static_cast<int>(description.lfHeight));
  auto sheet = std::make_unique<GlyphTexturePair>();
  if (FAILED(sheet->Create(static_cast<uint32_t>(side), object.renderingHint != 1, workName,
                           videoName)))
    return false;

  auto scratch = GetScratchBitmap(side, side);
  if (!scratch || !GDIPLUS::WhiteBrush()) return false;
  Gdiplus::Graphics canvas(scratch.get());
  canvas.SetTextRenderingHint(static_cast<Gdiplus::TextRenderingHint>(object.renderingHint));
  // White on black makes each scratch pixel's brightness the glyph's coverage, which Write later
  // turns into texture pixels.
  canvas.FillRectangle(GDIPLUS::BlackBrush(), 0, 0, side, side);
  for (int i = 0; i < kAsciiSheetCharacters; ++i) {
    const wchar_t c = static_cast<wchar_t>(0x20 + i);
    // Cancels the measured start: for a place at 40 and a start of 3 it draws at 37, so the
    // character begins at 40.
    const Gdiplus::RectF at{static_cast<float>(places[i].left) - measured[i].originX,
                            static_cast<float>(places[i].top) - measured[i].originY, 0, 0};
    if (canvas.DrawString(&c, 1, font, at, object.format.get(), GDIPLUS::WhiteBrush()) !=
        Gdiplus::Ok)
      return false;
    object.asciiMetrics[i] = places[i];
    object.asciiCellHeight = std::max(object.asciiCellHeight, boxes[i].height);
  }
  const GlyphPixelTable pixels(sheet->Format(), object.contrast);
  const platform::win::RECT whole{0, 0, side, side};
  if (FAILED(sheet->Write(whole, scratch->Pixels().pixels.data(), scratch->GetWidth(), pixels)) ||
      FAILED(sheet->Upload()))
    return false;
  // Stored only after everything worked, so an earlier return leaves no half-made sheet in the
  // object.
  object.sheet = std::move(sheet);
  return true;
}

// Stands in for the sheet's metrics: the same extra 2 in width, but each rectangle starts at (0,
// 0) since there is no texture to point into. A character that cannot be measured keeps the
// rectangle it had.
void MeasureAsciiMetrics(D3DFont::SSharedObject& object, Gdiplus::Font* font) {
  for (int i = 0; i < kAsciiSheetCharacters; ++i) {
    MeasuredChar measured;
    if (!MeasureAscii(object, font, static_cast<wchar_t>(0x20 + i), &measured)) continue;
    object.asciiMetrics[i] =
        platform::win::RECT{0, 0, measured.box.width + 2, measured.box.height};
    object.asciiCellHeight = std::max(object.asciiCellHeight, measured.box.height);
  }
}

void ChooseCells(D3DFont::SSharedObject& object, Gdiplus::Font* font) {
  const LOGFONTA& description = object.description.logFont;
  if (font->GetUnit() == Gdiplus::UnitWorld) {
    // Adding 0.99 before the cut rounds up: 24.3 becomes 25 while 24.0 stays 24.
    object.emWidth = static_cast<int>(font->GetSize() + 0.99f);
    object.cellHeight =
        std::max(object.asciiCellHeight, static_cast<int>(font->GetHeight() + 0.99f));
  } else {
    // lfWidth is taken as half a cell, so 12 gives 24; when it is 0 the height serves as the
    // width.
    object.emWidth = description.lfWidth ? 2 * description.lfWidth : description.lfHeight;
    object.cellHeight = std::max(object.asciiCellHeight, static_cast<int>(description.lfHeight));
  }
  if (description.lfWeight >= 600) object.emWidth += 1;
  if (description.lfItalic) {
    Gdiplus::RectF spaces;
    // Room for the slant, half a space: two spaces 20 wide add 5.
    if (object.graphics->MeasureString(L"  ", 2, font, {}, object.format.get(), &spaces) ==
        Gdiplus::Ok)
      object.emWidth += static_cast<int>(spaces.Width / 4);
  }
}

}  // namespace

D3DFont::SSharedObject::SSharedObject() = default;
D3DFont::SSharedObject::~SSharedObject() = default;

HRESULT BuildSharedFontObject(D3DFont::SSharedObject& object, uint32_t cacheSize) {
  object.cacheSize = cacheSize;
  object.graphics = std::make_unique<Gdiplus::Graphics>();
  object.graphics->SetTextRenderingHint(
      static_cast<Gdiplus::TextRenderingHint>(object.renderingHint));
  object.graphics->SetPageUnit(Gdiplus::UnitPixel);
  object.graphics->SetPageScale(1.0f);
  object.format = std::make_unique<Gdiplus::StringFormat>(0, Gdiplus::LANG_NEUTRAL);
  // MeasureCharacterRanges reports on the ranges set in the format; MeasureAscii passes one
  // character at a time, so one range of length 1 serves them all.
  const Gdiplus::CharacterRange first{0, 1};
  object.format->SetMeasurableCharacterRanges(1, &first);

  std::shared_ptr<Gdiplus::Font> font = GetGdiplusFont(object.description.logFont);
  if (!font) return E_OUTOFMEMORY;
  if (!font->IsAvailable()) return E_FAIL;

  if (!(object.description.flags & D3DFont::kNoSheet) && !BuildSheet(object, font.get()))
    object.sheet.reset();
  if (!object.sheet) MeasureAsciiMetrics(object, font.get());
  ChooseCells(object, font.get());

  const LOGFONTA& description = object.description.logFont;
  // Character set 0 with a sheet goes without a glyph cache, so slots stays empty.
  if (description.lfCharSet != 0 || !object.sheet) {
    const std::string face = FaceName(description);
    char workName[112];
    char videoName[112];
    std::snprintf(workName, sizeof workName, "SJIS(Tmp):%s(%d,%d)", face.c_str(),
                  static_cast<int>(description.lfWidth), static_cast<int>(description.lfHeight));
    std::snprintf(videoName, sizeof videoName, "SJIS:%s(%d,%d)", face.c_str(),
                  static_cast<int>(description.lfWidth), static_cast<int>(description.lfHeight));
    const HRESULT hr =
        object.cache.Create(cacheSize, object.renderingHint != 1, workName, videoName);
    if (FAILED(hr)) return hr;
    object.dirty = true;
    object.cachePixels = GlyphPixelTable(object.cache.Format(), object.contrast);
    if (object.emWidth > 0 && object.cellHeight > 0) {
      // Whole cells only: size 512 with cells of 25 x 30 gives 20 x 17 = 340 slots. The check
      // above also keeps these divisions from dividing by zero.
      const size_t count = static_cast<size_t>(cacheSize / object.emWidth) *
                           static_cast<size_t>(cacheSize / object.cellHeight);
      object.slots.assign(count, D3DFont::SGlyphSlot{});
    }
  }
  // ChooseCells already made cellHeight the larger, so this leaves both heights equal.
  object.asciiCellHeight = std::max(object.asciiCellHeight, object.cellHeight);
  return S_OK;
}
