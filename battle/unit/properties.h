#pragma once
// Saved battle objects: the construction records read back from property objects, and the
// restore that picks the class by the unit's type bits or the record's kind.
#include <cstdint>
#include <memory>

#include "battle_records/bt_text.h"
#include "battle/unit/object.h"
#include "vlib/tree/packed_value.h"

namespace velkor::battle::unit {

// Saved cells are clamped to +-2^24 so that area arithmetic cannot overflow.
grid_point_t clamp_saved_cell(grid_point_t cell);
// "x" and "z", 0 for each missing key.
grid_point_t read_cell(const packed_node_t& properties);
// A restored unit's record with a fresh serial.
object_args_t read_object_args(system_t* owner, std::int32_t& counter, const info::unitinf_t* info,
                               const packed_node_t& properties, std::int32_t type);
trap_args_t make_trap_args(system_t* owner, std::int32_t& counter, const info::unitinf_t* info,
                           const packed_node_t& properties);

struct property_context_t {
  const packed_node_t* properties = nullptr;
  system_t* owner = nullptr;
  std::int32_t* counter = nullptr;
};
// Type bit 0: the player; a non-zero low byte: a companion; else an enemy.
std::shared_ptr<unit_t> make_unit_from_properties(const property_context_t& context, const info::unitinf_t* info);
// Information kinds 6-11: an item; 3-5 and 12: a trap; others a plain floor object.
std::shared_ptr<lower_t> make_lower_from_properties(const property_context_t& context, const info::unitinf_t* info);

// The object's name in a battle message's placeholder, coloured by its side or kind.
bt_message_t& fill_unit_name(bt_message_t& message, const unit_t& unit);
bt_message_t& fill_lower_name(bt_message_t& message, const lower_t& object);

}  // namespace velkor::battle::unit
