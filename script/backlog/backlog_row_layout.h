#pragma once
// The backlog's own layout of one row of a logged line, used until the scenario's page layout
// is linked in: as many whole characters as fit in the width, drawn after the indentation
// unless the row already begins with it.
#include "script/message/text_runs.h"

// The bytes of `text` the row took: at least one character of a non-empty text.
int LayoutBacklogRow(int x, int y, const char* text, int width, const char* indent, D3DFont* font,
                     TextRunDraw draw);
// The pixel width of a text in the font (0 without a font).
int MeasureBacklogText(D3DFont* font, const char* begin, const char* end);
