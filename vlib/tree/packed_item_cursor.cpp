/*
 * Reads booleans in sequence, consuming each item whatever its reading gives.
 */
#include "vlib/tree/packed_item_cursor.h"

bool next_bool_or(packed_item_cursor_t& cursor, bool fallback) {
  if (cursor.current == cursor.end) return fallback;
  return (cursor.current++)->as_bool_or(fallback);
}
