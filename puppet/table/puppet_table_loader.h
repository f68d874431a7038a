#pragma once
// The puppet table "btPuppet": a value tree of categories ("a", "m", "s", any other letter), each
// an object of figures, each an object of sections and motions.
#include "puppet/table/shared_table.h"
#include "vlib/tree/packed_value.h"

namespace velkor::puppet {

// Reads the table file; a missing file, or one that is not a whole tree (logged in one line with
// the file and the offset), gives an empty table.
implement_t::shared_t::categories_t LoadPuppetTable();

// The table of a read tree; a root that is not an object gives an empty table.
implement_t::shared_t::categories_t BuildPuppetTable(const packed_node_t& root);

}  // namespace velkor::puppet
