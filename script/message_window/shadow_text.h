#pragma once
// Text with a soft dark shadow, as the backlog draws its names and lines: a drop shadow two
// pixels down and right, a thin dark rim one pixel up and left, then the text itself, all at
// the scenario's text alpha.
#include <cstdint>

class D3DFont;

// The scenario's text alpha, 0..255; planes and texts of the message windows fade with it.
extern int32_t g_ScenarioTextAlpha;

// Draws `text` with the font at (x, y) in `colour` (its alpha replaced by the text alpha); a
// non-null `second_colour` is the colour a mark-up run starts with and gets the same alpha.
// Shaped as a text-run draw function.
void DrawShadowText(int x, int y, D3DFont* font, uint32_t colour, uint32_t* second_colour, const char* text);
