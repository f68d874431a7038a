#pragma once
// The sections of a figure in the puppet table, each read into the figure's entry: ".l" attach
// points, ".s" shadows, ".a" accessory slots, ".r" trail ends, ".f" faces.
#include "puppet/table/table_entry.h"
#include "vlib/tree/packed_value.h"

namespace velkor::puppet {

// Reads the section named by the letter after the dot; other letters are ignored.
void read_figure_section(char letter, const packed_node_t& value, implement_t::table_entry_t& entry);

}  // namespace velkor::puppet
