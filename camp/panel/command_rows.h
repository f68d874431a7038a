/*
 * Holds one row of a command list as cells plus the colour, value and enabled flag of the row as a
 * whole; the two makers below fill it.
 */
#pragma once
// The row records of the facilities' command lists.
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "vlib/text/basic_string.h"

namespace velkor::camp {

struct command_cell_t {
  string_t text;
  int32_t width = 0;
  int32_t alignment = -1;
  int32_t flags = 0;
};

struct command_row_t {
  std::vector<command_cell_t> cells;
  D3DCOLOR colour = 0xffffffff;
  int32_t value = 0;
  bool enabled = true;
};

// The enabled flag is separate: this colour alone does not disable a row.
inline constexpr D3DCOLOR kDisabledRowColour = 0xff3f7f3f;

command_row_t make_command_row(int32_t value, D3DCOLOR colour, const command_cell_t& first, const string_t& text);
command_row_t make_disabled_row(int32_t value, const string_t& text);

}  // namespace velkor::camp
