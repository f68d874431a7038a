/*
 * Builds motion and wait commands from plain arguments: the owner, the unit and the timing values
 * go to driver::make_node for one concrete type, and the caller gets a shared pointer to the base
 * node. The makers check no argument; where a duration, height or time scale is limited, the
 * command's own constructor does it. Two of them do more than forward: the step-back maker turns
 * its direction into a facing, and the long step maker packs its loose arguments and calls the
 * short one.
 */
#include "interface/motion/makers.h"

#include "interface/death/dead.h"
#include "interface/motion/blur.h"
#include "interface/motion/dynamic.h"
#include "interface/motion/fall.h"
#include "interface/motion/hiscale.h"
#include "interface/motion/horizontal_move.h"
#include "interface/motion/stepback_facing.h"
#include "interface/motion/move2.h"
#include "interface/motion/recipro.h"
#include "interface/motion/stepback.h"
#include "interface/motion/toss.h"
#include "interface/motion/vertical_move.h"
#include "interface/speech/unit_wait.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

// run_t negates the time per cell after raising a value below 0 to 0, so 0.2 reaches the base move
// as -0.2.
made_command_t make_run(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double seconds_per_cell) {
  return driver::make_node<run_t>(owner, unit, target, seconds_per_cell);
}

made_command_t make_fly(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double duration) {
  return driver::make_node<fly_t>(owner, unit, target, duration);
}

made_command_t make_step(implement_t* owner, std::int32_t unit, const step_params_t& params) {
  return driver::make_node<step_t>(owner, unit, params);
}

// The braces fill step_params_t by position, so their order must stay that of its fields; swapping
// h1 with h2 or t1 with t2 would still compile.
made_command_t make_step(implement_t* owner, std::int32_t unit, battle::float_point_t cell, std::int32_t direction,
                         std::optional<step_end_t> end, float h1, float h2, double t1, double t2, float distance,
                         std::shared_ptr<step_holder_t> holder, double t3,
                         std::optional<battle::float_point_t> target) {
  return make_step(owner, unit,
                   step_params_t{cell, direction, end, h1, h2, t1, t2, distance, std::move(holder), t3, target});
}

// The facing is worked out before the command exists, so stepback_t holds an angle and never sees
// the direction.
made_command_t make_stepback(implement_t* owner, std::int32_t unit, battle::float_point_t target,
                             std::int32_t direction, float height, double duration) {
  return driver::make_node<stepback_t>(owner, unit, target, stepback_facing(direction), height, duration);
}

// A hop height above 0 also changes the dust: one puff at take-off and one at landing instead of a
// trail.
made_command_t make_move2(implement_t* owner, std::int32_t unit, battle::grid_point_t target,
                          std::int32_t final_direction, double duration, bool dust, float hop_height) {
  return driver::make_node<move2_t>(owner, unit, target, final_direction, duration, dust, hop_height);
}

made_command_t make_recipro(implement_t* owner, std::int32_t unit, battle::grid_point_t home,
                            battle::float_point_t turning_point, double t1, double d2, double d3) {
  return driver::make_node<recipro_t>(owner, unit, home, turning_point, t1, d2, d3);
}

// Five integers of the same type stand in a row, from the unit to the target unit, so the compiler
// cannot catch two in the wrong order.
made_command_t make_dynamic(implement_t* owner, std::int32_t unit, std::int32_t first, std::int32_t second,
                            std::int32_t third, std::int32_t target_unit, std::uint32_t attach_point,
                            float arc_height, double duration) {
  return driver::make_node<dynamic_t>(owner, unit, first, second, third, target_unit, attach_point, arc_height,
                                     duration);
}

// Moving the weak pointer on adds no ownership: the command's argument does not keep the watched
// object alive.
made_command_t make_blur(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched) {
  return driver::make_node<blur_t>(owner, unit, std::move(watched));
}

made_command_t make_hiscale(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched,
                            float reference_height, float end_scale) {
  return driver::make_node<hiscale_t>(owner, unit, std::move(watched), reference_height, end_scale);
}

// Span and duration are both doubles and easily swapped: height 60, span 0.5 and duration 0.3 end
// at height 60 after 0.3 on the command's clock.
made_command_t make_toss(implement_t* owner, std::int32_t unit, float height, double span, double duration) {
  return driver::make_node<toss_t>(owner, unit, height, span, duration);
}

made_command_t make_launch(implement_t* owner, std::int32_t unit, double time_scale) {
  return driver::make_node<launch_t>(owner, unit, time_scale);
}

made_command_t make_subside(implement_t* owner, std::int32_t unit, double time_scale) {
  return driver::make_node<subside_t>(owner, unit, time_scale);
}

made_command_t make_drop(implement_t* owner, std::int32_t unit, double time_scale) {
  return driver::make_node<drop_t>(owner, unit, time_scale);
}

made_command_t make_unit_wait(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched) {
  return driver::make_node<unit_wait_t>(owner, unit, std::move(watched));
}

made_command_t make_dead(implement_t* owner, std::int32_t unit, bool at_once) {
  return driver::make_node<dead_t>(owner, unit, at_once);
}

}  // namespace velkor::Interface
