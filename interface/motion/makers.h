/*
 * Gives callers the timed commands as shared base nodes, so that code which only creates and
 * passes them on needs none of the concrete command classes. The step is the exception: its
 * parameter, end and holder types appear in the signatures, which is why its header is included.
 * Raw owner pointers pass through without a transfer of ownership, while the returned pointer
 * shares ownership of the new node.
 */
#pragma once
// The makers of the commands that take time: each builds its command for a unit, unstarted, with
// the arguments in the order the presentation orders pass them.
#include <cstdint>
#include <memory>
#include <optional>

#include "battle/stratum/grid.h"
#include "interface/motion/step.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

// A forward declaration is enough because the signatures only use a pointer to it.
class implement_t;

using made_command_t = std::shared_ptr<driver::node_t>;

made_command_t make_run(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double seconds_per_cell);
made_command_t make_fly(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double duration);
made_command_t make_step(implement_t* owner, std::int32_t unit, const step_params_t& params);
// The same command as the overload above, for callers with loose values; an empty target lets the
// step work out its lunge point from cell, direction and distance.
made_command_t make_step(implement_t* owner, std::int32_t unit, battle::float_point_t cell, std::int32_t direction,
                         std::optional<step_end_t> end, float h1, float h2, double t1, double t2, float distance,
                         std::shared_ptr<step_holder_t> holder, double t3,
                         std::optional<battle::float_point_t> target);
made_command_t make_stepback(implement_t* owner, std::int32_t unit, battle::float_point_t target,
                             std::int32_t direction, float height, double duration);
made_command_t make_move2(implement_t* owner, std::int32_t unit, battle::grid_point_t target,
                          std::int32_t final_direction, double duration, bool dust, float hop_height);
// The three times are lengths of successive phases, not moments on one clock.
made_command_t make_recipro(implement_t* owner, std::int32_t unit, battle::grid_point_t home,
                            battle::float_point_t turning_point, double t1, double d2, double d3);
made_command_t make_dynamic(implement_t* owner, std::int32_t unit, std::int32_t first, std::int32_t second,
                            std::int32_t third, std::int32_t target_unit, std::uint32_t attach_point,
                            float arc_height, double duration);

made_command_t make_blur(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched);
made_command_t make_hiscale(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched,
                            float reference_height, float end_scale);
made_command_t make_toss(implement_t* owner, std::int32_t unit, float height, double span, double duration);
// The time scale is a speed, not a length: 2 makes the launch last half as long.
made_command_t make_launch(implement_t* owner, std::int32_t unit, double time_scale);
made_command_t make_subside(implement_t* owner, std::int32_t unit, double time_scale);
made_command_t make_drop(implement_t* owner, std::int32_t unit, double time_scale);
made_command_t make_unit_wait(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched);
made_command_t make_dead(implement_t* owner, std::int32_t unit, bool at_once);

}  // namespace velkor::Interface
