#pragma once
// Small operations the key-binding steps use to read and write one numbered entry of a binding
// set. A walk visits the entries 1-6, 6-14, the directions 50-57 and the number slots 100-109
// in that order and acts on the first entry that matches; command 6 is therefore always served
// by its first record. Each record holds a value byte (the key) and a count byte (the pad
// button + 1, 0 = unset); the direction entries hold a value byte only, so the count visitors
// pass them by.
#include <cstdint>

namespace velkor::data {
class KEYCFG;
}

namespace velkor::camp {

struct binding_field_cursor_t {
  int32_t wanted = 0;
  bool found = false;
  int32_t* value = nullptr;  // read into, or written from
};

// Each answers true when an entry matched.
bool read_binding_value(const data::KEYCFG& record, binding_field_cursor_t& cursor);
// Matches only an entry whose value byte is not 0.
bool test_binding_value(const data::KEYCFG& record, binding_field_cursor_t& cursor);
bool write_binding_value(data::KEYCFG& record, binding_field_cursor_t& cursor);
// The count byte less 1: -1 for an unset count.
bool read_binding_count(const data::KEYCFG& record, binding_field_cursor_t& cursor);
bool write_binding_count(data::KEYCFG& record, binding_field_cursor_t& cursor);
// Matches only an entry whose count byte is not 0.
bool test_binding_count(const data::KEYCFG& record, binding_field_cursor_t& cursor);

}  // namespace velkor::camp
