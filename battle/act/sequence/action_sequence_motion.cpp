/*
 * Chooses the user's animation, works out the moments of the action from it, and schedules the
 * turn, the charge effect, the motion, its sounds and the shout. choose_motion must come before
 * fix_timing, which needs the name and the motion records, and the sounds, motion and shout read
 * the moments that fix_timing leaves. The turn and the charge can insert waits on both chains,
 * which push back everything timed after them.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/motion_plan.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kPlainMotion = 0x23000001;
constexpr std::uint32_t kObjectMotion = 0x23000005;
constexpr std::uint32_t kThrownMotion = 0x23000008;
constexpr std::uint32_t kFlownMotion = 0x23000003;
constexpr std::int32_t kUserMotionKind = 3;
constexpr std::int32_t kShoutVoice = 5;
constexpr std::int32_t kChargeVoice = 8;
constexpr double kTurnPause = 0.3;
constexpr double kChargeTime = 0.75;
constexpr double kObjectLead = 0.17;

// The first match wins: a skill with bits of both the first and the last test gets 10, and bit 1
// of 0x55 suppresses 11. Zero means no effect.
std::int32_t charge_effect_id(const action_t& action) {
  if (skill_bit(action, 0x55, 2) || skill_bit(action, 0x54, 0)) return 10;
  if (skill_bit(action, 0x55, 1)) return 0;
  if (skill_bit(action, 0x55, 0) || skill_bit(action, 0x51, 4)) return 11;
  return 0;
}

// An actor on stage supplies its own times, otherwise the table for its kind does. An object
// motion or an empty name gives five zeros.
std::array<double, 5> key_times(sequence_t& sequence) {
  if (sequence.is_object_motion || sequence.motion_name.empty()) return {};
  Interface::interface_t& iface = sequence.iface;
  const user_t& user = sequence.action.user;
  if (iface.has_actor(user.serial)) return iface.motion_times(user.serial, sequence.motion_name);
  return iface.race_motion_times(user.kind, sequence.motion_name);
}

void next_motion_serial(action_t& action) {
  std::int32_t& serial = motion_serial_counter();
  // Zero is skipped: a counter at -1 goes on to 1.
  if (++serial == 0) serial = 1;
  action.motion_serial = serial;
}

// Shifts the action behind the object's lead time. With count 9, step_time 0.05 and moment 0 at
// 0.1, the lead is 8^(2/3) * 0.05 + 0.17 = 0.37; moment 5 keeps 0.1, and moments 0, 1, 2, 6 and 7
// all become 0.47.
void lead_object_motion(const move_record_t& move, timing_t& timing) {
  auto& m = timing.moments;
  // Clamped because a negative base with a fractional exponent gives NaN. Counts 0 and 1 both
  // leave a lead of 0.17.
  const double count = std::max(0.0, static_cast<double>(move.count) - 1.0);
  const double lead = std::pow(count, 2.0 / 3.0) * static_cast<double>(move.step_time) + kObjectLead;
  const double old0 = m[0];
  m[5] = old0;
  m[10] = lead;
  for (const std::size_t i : {0, 1, 2, 6, 7}) m[i] = old0 + lead;
  // Moments 3 and 8 are not shifted, only raised where the new start would overtake them.
  m[3] = std::max(m[0] + 2.220446049250313e-16, m[3]);
  m[8] = std::max(m[3], m[8]);
}

}  // namespace

void turn_user(sequence_t& sequence) {
  action_t& action = sequence.action;
  const user_t& user = action.user;
  driver::node_t& start = *sequence.chains.second.start;
  // Placed before the early return so that a warp is held for object motions too.
  if (action.warp)
    sequence.runner.push_hold(sequence.chains.second.start, user.serial, std::shared_ptr<void>(action.warp));
  if (sequence.is_object_motion) return;
  sequence.iface.turn(start, user.serial, user.direction, (user.side_word & 1) == 0, false);
  if (user.turn_pause != 0 && unit_bit(user.info, 0x46, 3)) advance_chains(sequence.chains, kTurnPause);
}

// With a move, the object key is considered first, then thrown or flown. If the table lacks that
// entry, has_object_motion stays false and the base motion's name is used; with no base motion
// either, the name is ATTACK0.
void choose_motion(sequence_t& sequence) {
  action_t& action = sequence.action;
  const std::uint32_t key = static_cast<std::uint32_t>(action.motion_key);
  const std::uint32_t race = static_cast<std::uint32_t>(action.user.kind);
  sequence.base_motion = find_motion(sequence.motions, key, race);
  sequence.is_object_motion = key == kObjectMotion;
  const motion_t* object_motion = nullptr;
  if (action.move) {
    const std::uint32_t id = sequence.is_object_motion ? kObjectMotion
                             : action.move->thrown != 0 ? kThrownMotion
                                                        : kFlownMotion;
    object_motion = find_motion(sequence.motions, id, race);
    sequence.has_object_motion = object_motion != nullptr;
  }
  const motion_t* named = object_motion != nullptr ? object_motion : sequence.base_motion;
  sequence.motion_name = named != nullptr ? std::string(named->name.c_str()) : std::string("ATTACK0");
}

// Left out for moves, for motions that bring their own flash, and while the runner has a hold. If
// an effect plays, both chains wait 0.75 so that the motion starts after it.
void charge_effect(sequence_t& sequence) {
  action_t& action = sequence.action;
  if (action.move || (sequence.base_motion != nullptr && sequence.base_motion->has_valets_flash) ||
      skill_bit(action, 0x56, 3) || sequence.runner.hold)
    return;
  const std::int32_t effect = charge_effect_id(action);
  if (effect == 0) return;
  const user_t& user = action.user;
  driver::node_t& start = *sequence.chains.second.start;
  if (effect == 11 && skill_bit(action, 0x50, 7) && user.held == 0)
    sequence.iface.speak(start, user.kind, kChargeVoice, {});
  sequence.iface.play_effect(start, effect, user.area, user.serial, user.area);
  advance_chains(sequence.chains, kChargeTime);
}

void fix_timing(sequence_t& sequence) {
  action_t& action = sequence.action;
  timing_t& timing = sequence.timing;
  auto& m = timing.moments;
  const std::array<double, 5> k = key_times(sequence);
  // Key times 0.1, 0.4, 0.6, 0.9, 1.0 give moments 2 and 6 at 0.6 and moments 3 and 8 at 0.9.
  // Moment 9 then becomes 0.6 - 0.4 = 0.2.
  m = {k[0], k[1], k[2], k[3], k[4], 0.0, std::max(k[2], k[1]), 0.0, k[3], 0.0, 0.0};
  m[9] = m[6] - k[1];
  if (sequence.base_motion != nullptr || sequence.has_object_motion) next_motion_serial(action);
  // The move can be dereferenced here because choose_motion sets has_object_motion only when there
  // is one.
  if (sequence.has_object_motion) lead_object_motion(*action.move, timing);
  // An object motion whose move has outcome 0 is not planned, even if a base motion exists.
  sequence.plan = sequence.base_motion != nullptr && (!sequence.has_object_motion || action.move->outcome != 0);
  if ((action.flags & 0x02) == 0) m[2] = std::min(m[2], m[3]);
  if (sequence.plan) plan_motion(*sequence.base_motion, sequence.runner, action, timing);
  // Repeated after the planning, which is handed the timing. Moment 2 must lie strictly after
  // moment 1, if only by the smallest step a double can take, even when both were 0.
  m[2] = std::max(std::nextafter(m[1], std::numeric_limits<double>::infinity()), m[2]);
  m[6] = std::max(m[2], m[1]);
  // For an object motion this is the gap between moments 1 and 2, counted from moment 5 instead.
  m[7] = sequence.has_object_motion ? m[2] - m[1] + m[5] : m[2];
}

void play_action_sounds(sequence_t& sequence) {
  action_t& action = sequence.action;
  Interface::interface_t& iface = sequence.iface;
  if (!action.effect_units.empty()) {
    const auto at = cached_wait_time(sequence.chains.second, sequence.timing.moments[1]);
    const auto effect = play_effect_on_units(iface, at, 80, action.user.area, action.effect_units);
    iface.sound(*effect, "ef228");
  }
  if (sequence.is_object_motion)
    iface.sound(*cached_wait_time(sequence.chains.second, sequence.timing.moments[5]), "ef014");
}

void play_user_motion(sequence_t& sequence) {
  if (sequence.motion_name.empty()) return;
  const timing_t& timing = sequence.timing;
  Interface::interface_t& iface = sequence.iface;
  const std::int32_t unit = sequence.action.user.serial;
  const bool loop = sequence.action.stage >= 2;
  driver::node_t& start = *sequence.chains.first.start;
  // A stepped timing passes length 0; otherwise the motion is given moment 8.
  if (!timing.delay) {
    iface.play_motion(start, unit, sequence.motion_name, kUserMotionKind, loop, timing.step ? 0.0 : timing.moments[8],
                      {});
    return;
  }
  const timing_t::delay_t& delay = *timing.delay;
  if (!delay.name.empty())
    iface.play_motion(start, unit, std::string(delay.name.c_str()), delay.kind, false, delay.lead, {});
  // The wait applies even when the delay names no motion, so the main motion starts after the lead
  // either way.
  const auto walked = iface.wait_time(start, delay.lead);
  iface.play_motion(*walked, unit, sequence.motion_name, kUserMotionKind, loop, timing.step ? 0.0 : delay.until, {});
}

void shout(sequence_t& sequence) {
  const action_t& action = sequence.action;
  if (action.user.held != 0) return;
  // Without an object motion, only the plain motion key lets the user shout.
  if (!sequence.has_object_motion && static_cast<std::uint32_t>(action.motion_key) != kPlainMotion) return;
  sequence.iface.speak(*cached_wait_time(sequence.chains.second, sequence.timing.moments[5]), action.user.kind,
                       kShoutVoice, {});
}

}  // namespace velkor::battle::act
