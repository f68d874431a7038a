#include "battle/act/motion_parts.h"

#include <cfloat>
#include <cmath>

#include "battle/act/part_items.h"
#include "battle/act/timing.h"

namespace velkor::battle::act {

namespace {

constexpr bool bit_set(std::uint32_t modifiers, int bit) { return (modifiers >> bit) & 1u; }

}  // namespace

void stub_part_t::emit(const anchor_nodes_t& /*nodes*/, runner_t& /*runner*/, action_t& /*action*/, double /*time*/,
                       const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {}

step_t::step_t(part_items_t& items, std::uint32_t modifiers)
    : arc_a(items.next_float(0.0f)),
      arc_b(items.next_float(NAN)),
      go_time(items.next_double(0.1)),
      back_time(items.next_double(NAN)),
      hold_time(items.next_double(0.25)),
      return_at(items.next_int(1)),
      distance(items.next_float(0.45f)),
      selectors(step_selectors(modifiers)),
      approach(bit_set(modifiers, 23)),
      keep_size(bit_set(modifiers, 27)) {}

void step_t::plan(runner_t& /*runner*/, action_t& /*action*/, double /*time*/, timing_t& timing) const {
  timing.step = true;
}

damage_t::damage_t(part_items_t& items) : mode(items.next_int(3)), hurt(items.next_int(0)) {}

se_t::se_t(part_items_t& items)
    : sound(items.next_string()), volume(items.next_float(1.0f)), swappable(items.next_bool(false)) {}

hitmark_t::hitmark_t(part_items_t& items, std::uint32_t modifiers)
    : effect(items.next_int(0)), at_user(bit_set(modifiers, 21)) {}

effect_t::effect_t(part_items_t& items, std::uint32_t modifiers)
    : effect(items.next_int(0)),
      shape(items.next_int(0x220000F1)),
      timed(items.next_bool(true)),
      from_start(bit_set(modifiers, 18)),
      follow(bit_set(modifiers, 24)) {}

shake_t::shake_t(part_items_t& items) : strength(items.next_float(0.5f)), length(items.next_double(0.5)) {}

warp_t::warp_t(part_items_t& items) : mode(items.next_int(0)) {}

user_move_t::user_move_t(part_items_t& items)
    : end_at(items.next_int(1)),
      margin(items.next_double(0.0)),
      hop(items.next_float(0.0f)),
      puffs(items.next_bool(false)) {}

voice_t::voice_t(part_items_t& items) : voice(items.next_int(0)), speaker(items.next_int(0)) {}

blow_t::blow_t(part_items_t& items)
    : power(items.next_float(0.0f)), face_hit(items.next_bool(false)), cube(items.next_bool(false)) {}

singly_t::singly_t(part_items_t& items) : effect(items.next_int(0)) {}

alpha_t::alpha_t(part_items_t& items, std::uint32_t modifiers)
    : selectors(fade_selectors(modifiers)),
      alpha(items.next_float(0.0f)),
      span(items.next_float(0.0f)),
      fade(items.next_float(0.0f)),
      recover(items.next_float(0.0f)) {}

recipro_t::recipro_t(part_items_t& items)
    : mode(items.next_int(0)),
      out_time(items.next_double(0.0)),
      stay_time(items.next_double(0.0)),
      back_time(items.next_double(0.0)),
      shift_x(items.next_float(0.0f)),
      shift_y(items.next_float(0.0f)) {}

scale_t::scale_t(part_items_t& items, std::uint32_t modifiers)
    : selectors(fade_selectors(modifiers)),
      scale(items.next_float(0.0f)),
      span(items.next_float(0.0f)),
      grow(items.next_float(0.0f)),
      shrink(items.next_float(0.0f)) {}

resume_music_t::resume_music_t(part_items_t& items) : mode(items.next_int(0)) {}

dark_t::dark_t(part_items_t& items) : brightness(items.next_float(0.5f)), hold(items.next_float(0.0f)) {}

passive_anime_t::passive_anime_t(part_items_t& items) : motion(items.next_int(0)), hold(items.next_double(0.0)) {}

pause_bogey_t::pause_bogey_t(part_items_t& items) : span(items.next_double(DBL_MIN)) {}

rise_t::rise_t(part_items_t& items) : rate(items.next_double(1.0)) {}

fall_t::fall_t(part_items_t& items)
    : drop_rate(items.next_double(1.0)),
      pause(items.next_double(0.0)),
      land_time(items.next_double(0.5)),
      land_height(items.next_float(1.0f)) {}

toss_t::toss_t(part_items_t& items)
    : height(items.next_float(1.0f)), time(items.next_double(1.0)), share(items.next_double(1.0)) {
  // Two more floats follow in the data; nothing reads them.
}

}  // namespace velkor::battle::act
