#pragma once
// The message layers' fonts: each layer's default font made from the message font at the
// reader's font height, the comparison of a logged entry's font with the layer's, the small
// cache of extra fonts the backlog draws old entries with, and the text planes' alpha.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "device/text/d3d_font.h"

class D3DPlane;

// Gives the current layer a default font when it has none.
void EnsureLayerFont();
// Rebuilds the current layer's default font (after a font setting changed).
void RefreshLayerFont();
bool IsSameFontDescription(const D3DFont::SDescription& a, const D3DFont::SDescription& b);
// A new font for an entry's description; none when the layer has no font or the layer's font
// already matches.
std::shared_ptr<D3DFont> GetEntryFont(const D3DFont::SDescription& description);

// Extra fonts with their time stamps.
std::vector<std::pair<std::shared_ptr<D3DFont>, double>>& FontCache();
void ClearFontCache();
// Keeps at most 4 fonts, dropping the oldest first.
void TrimFontCache();

// Gives the plane's colour the alpha byte and marks the colour for its next update.
void SetPlaneAlpha(D3DPlane* plane, uint8_t alpha);
