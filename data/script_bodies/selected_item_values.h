#pragma once
// What the scripts' readers and writers of the selected item answer and change, and the making
// of a new item that the selection holds. Nothing selected reads as 0 and writes nothing.
#include <cstdint>

#include "vlib/text/basic_string.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::data {

struct item_t;

// The selected record, or null; a list position past its list's end clears the selection.
item_t* selected_record();
// 1-based position of a selected list slot; 0 otherwise.
int32_t selected_list_position();

// The record's flags with the ability bits of the script's flag word (8, 10 to 16) and bit 9
// only for equipment.
uint32_t script_flags_word(const item_t& record);
int32_t selected_stack();
float selected_rot();
int32_t selected_level();
int32_t selected_owner();
int32_t selected_appends();
int32_t selected_type();
string_t selected_name(bool long_form);

// The kind queries: 0 without a kind.
int32_t kind_stack_init(const info::unitinf_t* kind);
int32_t kind_appends_limit(const info::unitinf_t* kind);

bool set_selected_stack(int32_t count);
bool set_selected_rot(float rot);
bool set_selected_level(int32_t level);
// A new record of id held by the selection; flags bits 3 and 4 choose its identification, its
// abilities and free bits come from flags as a flag request's do. False for an unknown id.
bool make_item(int32_t id, int32_t count, int32_t level, uint32_t flags);

}  // namespace velkor::data
