/*
 * Keeps glyphs in a texture cut into equal cells, one per slot. Glyph looks a code up and, on a
 * miss, AddGlyph picks a slot, draws the character white on black into a scratch bitmap with GDI+
 * and writes that into the slot's cell as coverage. The pixels reach the video texture when
 * UploadCache next finds the dirty flag set. A slot's age tells whether it is in use and which one
 * to replace.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "device/text/d3d_font.h"
#include "device/text/gdiplus_layer.h"
#include "platform/codepage/codepage.h"
#include "platform/text/font.h"

namespace {

// A new slot starts at this age and loses one at each AddGlyph call that has a usable cache, so it
// counts as empty after 32766 more of them even if nothing replaced it.
constexpr uint16_t kFilledAge = 0x7FFE;

// The character code as text of the ANSI code page: one byte, or lead byte then trail byte.
bool CodeToWide(uint16_t code, std::wstring* wide) {
  // The lead byte sits in the low half of the code: 0x4081 becomes the bytes 0x81, 0x40.
  std::string bytes(1, static_cast<char>(code & 0xFF));
  if (code >> 8) bytes.push_back(static_cast<char>(code >> 8));
  return platform::codepage::to_wide(bytes, platform::codepage::kAnsi, *wide) && !wide->empty();
}

}  // namespace

int D3DFont::SSharedObject::FindGlyph(uint16_t code) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].age != 0 && slots[i].code == code) return static_cast<int>(i);
  return -1;
}

int D3DFont::SSharedObject::Glyph(uint16_t code) {
  const int found = FindGlyph(code);
  return found >= 0 ? found : AddGlyph(code);
}

int D3DFont::SSharedObject::AddGlyph(uint16_t code) {
  if (slots.empty() || emWidth <= 0 || cellHeight <= 0 || !cache.Valid()) return -1;
  for (SGlyphSlot& slot : slots)
    if (slot.age != 0) --slot.age;
  size_t chosen = 0;
  // The first empty slot wins, otherwise the lowest age, which is the slot filled longest ago;
  // FindGlyph does not renew an age.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].age == 0) {
      chosen = i;
      break;
    }
    if (slots[i].age < slots[chosen].age) chosen = i;
  }
  SGlyphSlot& slot = slots[chosen];
  // With a cache of 256 and an emWidth of 24 there are 10 columns, so slot 23 lands in column 3 of
  // row 2, with its left edge at 72.
  const int columns = static_cast<int>(cache.Size()) / emWidth;
  const int column = static_cast<int>(chosen) % columns;
  const int row = static_cast<int>(chosen) / columns;
  const platform::win::RECT rect{column * emWidth, row * cellHeight, (column + 1) * emWidth,
                                 (row + 1) * cellHeight};

  // A glyph that cannot be rasterised leaves the slot as it was.
  std::wstring text;
  if (!CodeToWide(code, &text)) return static_cast<int>(chosen);
  std::shared_ptr<Gdiplus::Font> font = GetGdiplusFont(description.logFont);
  const float height = static_cast<float>(description.logFont.lfHeight);
  const int length = static_cast<int>(text.size());

  float advance = static_cast<float>(emWidth);
  Gdiplus::RectF box;
  const bool measured = graphics->MeasureString(text.c_str(), length, font.get(), {},
                                                format.get(), &box) == Gdiplus::Ok;
  const bool space = platform::text::IsWhiteSpace(static_cast<char32_t>(text[0]));
  if (!space) {
    if (!measured) return static_cast<int>(chosen);
    // The measured box includes padding, taken as a sixth of the height on each side: at height 24
    // a box 30 wide gives 30 - 8 = 22.
    advance = std::min(std::floor(box.Width - 2 * height / 6), static_cast<float>(emWidth));
  } else if ((description.flags & kProportional) && measured) {
    advance = std::min(std::floor(box.Width), static_cast<float>(emWidth));
  } else if ((code >> 8) == 0) {
    advance = static_cast<float>(emWidth) / 2;
  }

  // Starting a sixth of the height to the left moves that padding out of the cell.
  const Gdiplus::RectF layout = space ? Gdiplus::RectF{-height / 6, 0, advance,
                                                       static_cast<float>(cellHeight)}
                                      : Gdiplus::RectF{-height / 6, 0, box.Width, box.Height};
  auto scratch =
      GetScratchBitmap(std::max(emWidth, static_cast<int>(std::ceil(box.Width))), cellHeight);
  if (!scratch || !GDIPLUS::WhiteBrush()) return static_cast<int>(chosen);
  Gdiplus::Graphics canvas(scratch.get());
  canvas.SetTextRenderingHint(static_cast<Gdiplus::TextRenderingHint>(renderingHint));
  canvas.FillRectangle(GDIPLUS::BlackBrush(), 0, 0, emWidth, cellHeight);
  if (canvas.DrawString(text.c_str(), length, font.get(), layout, format.get(),
                        GDIPLUS::WhiteBrush()) != Gdiplus::Ok)
    return static_cast<int>(chosen);
  // Drawing must be finished before the bitmap's pixels are read below.
  canvas.Flush();
  if (FAILED(cache.Write(rect, scratch->Pixels().pixels.data(), scratch->GetWidth(),
                         cachePixels)))
    return static_cast<int>(chosen);

  dirty = true;
  slot.age = kFilledAge;
  slot.code = code;
  slot.rect = rect;
  slot.advance = advance;
  return static_cast<int>(chosen);
}

HRESULT D3DFont::SSharedObject::UploadCache() {
  if (!dirty) return S_OK;
  const HRESULT hr = cache.Upload();
  dirty = false;
  return hr;
}
