#pragma once
// A motion of a figure in the puppet table: its parts ("A", or a value that is not an object),
// its events ("E") and its timing marks ("L", "H", "D", "P").
#include "puppet/table/name_interner.h"
#include "puppet/table/table_entry.h"
#include "vlib/text/basic_string.h"
#include "vlib/tree/packed_value.h"

namespace velkor::puppet {

void read_motion(const velkor::string_t& name, const packed_node_t& value, name_interner_t& names,
                 implement_t::table_entry_t& entry);

}  // namespace velkor::puppet
