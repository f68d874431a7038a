/*
 * Decides for one character which texture and rectangle draw it and how far the pen moves.
 * ChooseFontGlyph splits first on the proportional flag, then on double-byte and character set.
 * FromSheet and FromCache fill in the picture, and a character that gets none still receives an
 * advance.
 */
#include "device/text/markup_glyph_choice.h"

namespace {

bool PrintableAscii(uint16_t code, bool doubleByte) {
  return !doubleByte && code >= 0x20 && code <= 0x7E;
}

float MetricAdvance(const D3DFont::SSharedObject& font, uint16_t code) {
  // The table starts at the space, so callers test PrintableAscii before they index it.
  const platform::win::RECT& r = font.asciiMetrics[code - 0x20];
  return static_cast<float>(r.right - r.left - 2);
}

void FromSheet(D3DFont::SSharedObject& font, uint16_t code, FontGlyphChoice* choice) {
  choice->texture = font.sheet.get();
  choice->rect = font.asciiMetrics[code - 0x20];
}

// False when the font has no glyph cache to serve the character.
bool FromCache(D3DFont::SSharedObject& font, uint16_t code, FontGlyphChoice* choice) {
  const int slot = font.Glyph(code);
  if (slot < 0) return false;
  choice->texture = &font.cache;
  choice->fromCache = true;
  choice->rect = font.slots[slot].rect;
  choice->advance = font.slots[slot].advance;
  return true;
}

}  // namespace

FontGlyphChoice ChooseFontGlyph(D3DFont::SSharedObject& font, uint16_t code, bool doubleByte,
                                bool useCache) {
  FontGlyphChoice choice;
  const bool printable = PrintableAscii(code, doubleByte);
  const bool sheet = font.sheet && font.sheet->Valid();
  const float em = static_cast<float>(font.emWidth);

  // This branch ignores useCache, because a cache glyph's advance is read from its slot.
  if (font.description.flags & D3DFont::kProportional) {
    if (printable && sheet) {
      FromSheet(font, code, &choice);
      choice.advance = MetricAdvance(font, code);
      choice.metricAdvance = true;
    } else if (!FromCache(font, code, &choice)) {
      // No glyph cache (a proportional font of character set 0 with a sheet): step as a fixed
      // font would, drawing nothing.
      choice.metricAdvance = printable;
      choice.advance = printable ? MetricAdvance(font, code) : doubleByte ? em : em / 2;
    }
    return choice;
  }

  const bool charset0 = font.description.logFont.lfCharSet == 0;
  if (doubleByte) {
    // FromCache also writes an advance, which the next line replaces with one em, so skipping the
    // cache changes only the picture.
    if (!charset0 && useCache) FromCache(font, code, &choice);
    choice.advance = em;
    return choice;
  }
  if (printable && sheet) {
    FromSheet(font, code, &choice);
  } else if (useCache) {
    FromCache(font, code, &choice);
  }
  // The character set decides here, not the glyph's source: in a font of another set a printable
  // character steps half an em even when the sheet draws it.
  if (printable && charset0) {
    choice.advance = MetricAdvance(font, code);
    choice.metricAdvance = true;
  } else {
    choice.advance = em / 2;
  }
  return choice;
}
