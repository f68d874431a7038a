#pragma once
// The message font: the default description the game starts from and the record the message
// windows draw with. Both are process-wide; the shell fills them at start-up and whenever the
// player chooses another font, and the text layer reads them.
#include <cstddef>
#include <cstdint>

#include "device/text/d3d_font.h"

// The default the shell falls back on: the message font's start value (the regular
// anti-aliased record of font set 1) with its face's vertical ratio. Empty until
// InitDefaultMessageFont.
extern D3DFont::SDescription DefaultMessageFont;
// The font the message windows use (the message font): the start value, then a stored choice
// or the default once the start-up loads it.
extern D3DFont::SDescription MessageFontRecord;

// Gives both records their start value; the vertical ratio is read from the settings, so this
// runs after they are (start-up; again after fonts change).
void InitDefaultMessageFont();
// The default face: the start value's face.
const char* DefaultMessageFontFace();

// The rendering mode of a chosen font: with the default's weight, 0 for the faces whose
// glyphs the game draws as they are, else 3 when the default's mode has bit 0x1 or 0x2 and 4
// when not; any other weight 3.
uint32_t MessageFontRenderingMode(const LOGFONTA& chosen, const D3DFont::SDescription& defaults);
// The record for a stored font description: exactly 60 bytes give that font with height and
// width 0, the face's vertical ratio and its rendering mode; anything else the default whole.
D3DFont::SDescription BuildMessageFontRecord(const uint8_t* stored, size_t size, const D3DFont::SDescription& defaults);
