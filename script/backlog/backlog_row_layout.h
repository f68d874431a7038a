#pragma once
// One row of a logged line, laid out by the scenario's page layout untyped: its line width,
// markup, digit runs and line breaking, the row starting with the indentation text. The row
// (and any ruby) goes straight to the draw routine instead of the window texture.
#include "script/message/text_runs.h"

// The bytes of `text` the row took: at least one for a non-empty text.
int LayoutBacklogRow(int x, int y, const char* text, const char* indent, D3DFont* font, TextRunDraw draw);
// The pixel width of a text in the font (0 without a font).
int MeasureBacklogText(D3DFont* font, const char* begin, const char* end);
