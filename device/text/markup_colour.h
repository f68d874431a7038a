#pragma once
// Colours of marked-up text: what a colour tag turns into, and how icons are tinted.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

// "[]", a tag without digits or a value of 0 give the default colour back. Values below
// 0x1000000 are opaque; the result's alpha is then scaled by the default colour's alpha.
D3DCOLOR MarkupTagColour(uint32_t value, bool hasDigits, D3DCOLOR defaultColor);
// White with the colour's alpha, or with `grey` its lightness ((largest + smallest) / 2).
D3DCOLOR MarkupIconTint(D3DCOLOR color, bool grey);
