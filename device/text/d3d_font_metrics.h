#pragma once
// What the glyph cache reads of a font description's face outside the rasteriser: its pixel
// metrics (the last two descriptions asked for are kept), whether it is fixed-pitch, and the
// baseline offset that lines its text up with the reference face's.
#include "device/text/logfont.h"
#include "platform/text/font.h"

// False when no face can be opened for the description.
bool GetFontOutlineMetrics(const LOGFONTA& font, platform::text::FontMetrics* metrics);
// Maximum and average character widths differ by less than 2 (cached per description).
bool IsFixedPitchFace(const LOGFONTA& font);
// Reference ascent at the font's height minus the font's ascent; 0 for height 0 and for the
// reference face itself.
int FontBaselineOffset(const LOGFONTA& font);

// The face whose baseline the others are lined up with.
extern const char kBaselineReferenceFace[];
