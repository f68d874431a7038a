#pragma once
// A cursor over a run of value-tree items that readers take one at a time, each with its own
// default when the run is used up.
#include "vlib/tree/packed_value.h"

struct packed_item_cursor_t {
  const packed_node_t* current = nullptr;
  const packed_node_t* end = nullptr;
};

// Takes the next item and reads it as as_bool_or does; an exhausted cursor gives the default
// and stays where it is.
bool next_bool_or(packed_item_cursor_t& cursor, bool fallback);
