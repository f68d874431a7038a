/*
 * Builds the motion table's parts by reading each event's items from a cursor, one read per value,
 * each with the default to use in its place. The reads must happen in the order of the items in
 * the data. C++ initialises members in the order the class declares them, not in the order written
 * here, so reordering a declaration would silently give values to the wrong members.
 */
#include "battle/act/motion_parts.h"

#include <cfloat>

#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

// A part kind that keeps this body puts nothing on the action's chains.
void stub_part_t::emit(const anchor_nodes_t& /*nodes*/, runner_t& /*runner*/, action_t& /*action*/, double /*time*/,
                       const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {}

shake_t::shake_t(value_cursor_t& items) : strength(items.read_float(0.5f)), length(items.read_double(0.5)) {}

warp_t::warp_t(value_cursor_t& items) : mode(items.read_int(0)) {}

user_move_t::user_move_t(value_cursor_t& items)
    : end_at(items.read_int(1)),
      margin(items.read_double(0.0)),
      hop(items.read_float(0.0f)),
      puffs(items.read_bool(false)) {}

blow_t::blow_t(value_cursor_t& items)
    : power(items.read_float(0.0f)), face_hit(items.read_bool(false)), cube(items.read_bool(false)) {}

// The selectors come from the modifier bits alone and take no item from the cursor, so the first
// item is still `alpha`.
alpha_t::alpha_t(value_cursor_t& items, std::uint32_t modifiers)
    : selectors(fade_selectors(modifiers)),
      alpha(items.read_float(0.0f)),
      span(items.read_float(0.0f)),
      fade(items.read_float(0.0f)),
      recover(items.read_float(0.0f)) {}

recipro_t::recipro_t(value_cursor_t& items)
    : mode(items.read_int(0)),
      out_time(items.read_double(0.0)),
      stay_time(items.read_double(0.0)),
      back_time(items.read_double(0.0)),
      shift_x(items.read_float(0.0f)),
      shift_y(items.read_float(0.0f)) {}

// As for alpha_t, the first item is `scale`: the selectors use up none.
scale_t::scale_t(value_cursor_t& items, std::uint32_t modifiers)
    : selectors(fade_selectors(modifiers)),
      scale(items.read_float(0.0f)),
      span(items.read_float(0.0f)),
      grow(items.read_float(0.0f)),
      shrink(items.read_float(0.0f)) {}

dark_t::dark_t(value_cursor_t& items) : brightness(items.read_float(0.5f)), hold(items.read_float(0.0f)) {}

passive_anime_t::passive_anime_t(value_cursor_t& items) : motion(items.read_int(0)), hold(items.read_double(0.0)) {}

// DBL_MIN is the smallest positive normal double, not a negative number: the default span is above
// 0 yet lasts practically no time.
pause_bogey_t::pause_bogey_t(value_cursor_t& items) : span(items.read_double(DBL_MIN)) {}

rise_t::rise_t(value_cursor_t& items) : rate(items.read_double(1.0)) {}

fall_t::fall_t(value_cursor_t& items)
    : drop_rate(items.read_double(1.0)),
      pause(items.read_double(0.0)),
      land_time(items.read_double(0.5)),
      land_height(items.read_float(1.0f)) {}

toss_t::toss_t(value_cursor_t& items)
    : height(items.read_float(1.0f)), time(items.read_double(1.0)), share(items.read_double(1.0)) {
  // Two more floats follow in the data; nothing reads them.
}

}  // namespace velkor::battle::act
