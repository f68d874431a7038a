/*
 * Fills two-cell command rows: the enabled kind takes its colour and first cell from the caller,
 * the disabled kind has a fixed colour.
 */
#include "camp/panel/command_rows.h"

namespace velkor::camp {

command_row_t make_command_row(int32_t value, D3DCOLOR colour, const command_cell_t& first, const string_t& text) {
  command_row_t row;
  row.cells = {first, command_cell_t{text, 0, -1, 1}};
  row.colour = colour;
  row.value = value;
  row.enabled = true;
  return row;
}

command_row_t make_disabled_row(int32_t value, const string_t& text) {
  command_row_t row;
  // The blank cell keeps the text second, as in an enabled row.
  row.cells = {command_cell_t{string_t(), 0, -1, 0}, command_cell_t{text, 0, -1, 1}};
  row.colour = kDisabledRowColour;
  row.value = value;
  row.enabled = false;
  return row;
}

}  // namespace velkor::camp
