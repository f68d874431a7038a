/*
 * Measures marked-up text by a walk like that of D3DFont::Draw, but without a device or a scale. A
 * running width grows with glyphs and icons and returns to zero at a line break, while the widest
 * value reached becomes the result. Height and line count are kept apart, because a line with
 * nothing measured on it adds to the count only.
 */
#include <algorithm>
#include <memory>

#include "device/text/d3d_font.h"
#include "device/text/d3d_font_registry.h"
#include "device/text/markup_glyph_choice.h"
#include "device/text/markup_text.h"
#include "device/text/user_icon.h"

HRESULT D3DFont::GetTextExtent(TextSize* size, const char* begin, const char* end,
                               uint32_t measureFlags, int* lines, D3DFont_UserIcon* icons) {
  // Both outputs are optional and are set before the checks, so a failed call reports an empty
  // size and one line.
  if (size) *size = {};
  if (lines) *lines = 1;
  if (!shared || !begin) return E_FAIL;

  std::shared_ptr<D3DFont_UserIcon> defaultIcons;
  if (!icons && (measureFlags & kMarkupMeasureIcons)) {
    platform::sync::LockGuard guard(FontLock());
    defaultIcons = DefaultIconSheet();
    icons = defaultIcons.get();
  }

  SSharedObject& font = *shared;
  const bool proportional = (font.description.flags & kProportional) != 0;
  const int lineHeight = font.asciiMetrics[0].bottom - font.asciiMetrics[0].top;
  float run = 0.0f;
  float widest = 0.0f;
  int height = 0;
  int lineCount = 1;
  bool lineMeasured = false;

  MarkupScanner scanner(begin, end, measureFlags);
  MarkupElement element;
  while (scanner.Next(&element)) {
    switch (element.kind) {
      case MarkupKind::kLineBreak:
        // With a line height of 24, the text A, an empty line and B give three lines but a height
        // of 48.
        if (lineMeasured) height += lineHeight;
        lineMeasured = false;
        run = 0.0f;
        ++lineCount;
        break;
      case MarkupKind::kIcon:
        if (!(measureFlags & kMarkupMeasureIcons) || !icons || !icons->Texture()) break;
        run += static_cast<float>(font.emWidth);
        widest = std::max(widest, run);
        lineMeasured = true;
        break;
      case MarkupKind::kGlyph: {
        lineMeasured = true;
        // Draw leaves the pen in place for these marks, so they add no width, though their line
        // still counts.
        if ((measureFlags & kMarkupOverlapVoicedMarks) &&
            (element.code == kVoicedSoundMark || element.code == kSemiVoicedSoundMark))
          break;
        const FontGlyphChoice glyph =
            ChooseFontGlyph(font, element.code, element.doubleByte, proportional);
        run += glyph.advance;
        // A metric width is the box's width + 2 and its advance 2 less: the last glyph's box
        // reaches 2 past the pen.
        widest = std::max(widest, glyph.metricAdvance ? run + 2.0f : run);
        break;
      }
      case MarkupKind::kColour:
      case MarkupKind::kTransform:
        break;
    }
  }
  if (lineMeasured) height += lineHeight;
  if (size) *size = {static_cast<int32_t>(widest), height};
  if (lines) *lines = lineCount;
  return S_OK;
}
