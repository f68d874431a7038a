#include "interface/motion/makers.h"

#include "interface/motion/dynamic.h"
#include "interface/motion/horizontal_move.h"
#include "interface/motion/maker_values.h"
#include "interface/motion/move2.h"
#include "interface/motion/recipro.h"
#include "interface/motion/stepback.h"

namespace velkor::Interface {

made_command_t make_run(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double seconds_per_cell) {
  return std::make_shared<run_t>(owner, unit, target, seconds_per_cell);
}

made_command_t make_fly(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double duration) {
  return std::make_shared<fly_t>(owner, unit, target, duration);
}

made_command_t make_step(implement_t* owner, std::int32_t unit, const step_params_t& params) {
  return std::make_shared<step_t>(owner, unit, params);
}

made_command_t make_stepback(implement_t* owner, std::int32_t unit, battle::float_point_t target,
                             std::int32_t direction, float height, double duration) {
  return std::make_shared<stepback_t>(owner, unit, target, stepback_facing(direction), height, duration);
}

made_command_t make_move2(implement_t* owner, std::int32_t unit, battle::grid_point_t target,
                          std::int32_t final_direction, double duration, bool dust, float hop_height) {
  return std::make_shared<move2_t>(owner, unit, target, final_direction, duration, dust, hop_height);
}

made_command_t make_recipro(implement_t* owner, std::int32_t unit, battle::grid_point_t home,
                            battle::float_point_t turning_point, double t1, double d2, double d3) {
  return std::make_shared<recipro_t>(owner, unit, home, turning_point, t1, d2, d3);
}

made_command_t make_dynamic(implement_t* owner, std::int32_t unit, std::int32_t first, std::int32_t second,
                            std::int32_t third, std::int32_t target_unit, std::uint32_t attach_point,
                            float arc_height, double duration) {
  return std::make_shared<dynamic_t>(owner, unit, first, second, third, target_unit, attach_point, arc_height,
                                     duration);
}

}  // namespace velkor::Interface
