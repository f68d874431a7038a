#pragma once
// The five font sets that message, menu, dialog and script text pick their fonts from, each
// four records (regular, bold, then both without anti-aliasing), with faces chosen by what is
// installed.
#include <array>

#include "device/text/d3d_font.h"

namespace velkor::text {

using font_set_t = std::array<D3DFont::SDescription, 4>;
using font_table_t = std::array<font_set_t, 5>;

// Picks the first installed face of a candidate list; the last candidate is the fallback.
using face_finder_t = const char* (*)(const char* const* names, int count);

// The table as the candidates resolve with `find`.
font_table_t build_font_table(face_finder_t find);

// The process's table, resolved with FindInstalledFont on first use.
const font_table_t& font_table();

// The set for script and message text: set 1 at start, changed by the script's font binding.
const font_set_t*& current_font_set();

// The start value of the process-wide message font: set 1's regular anti-aliased record.
D3DFont::SDescription message_font_start_value();

// The font of the old-style menus: set 1's bold anti-aliased face at height 25.
LOGFONTA& menu_font();

}  // namespace velkor::text
