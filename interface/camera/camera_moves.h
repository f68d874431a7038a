#pragma once
// What the battle view's camera commands write into the scene's camera: the look-at target with
// its speeds, the view angles and distance and the perspective (each overridable, a NaN value
// giving a command's override back to the field once), the eye's move to new angles, and shakes.
// A NaN speed or time is the camera's default.
#include "battle/stratum/grid.h"

namespace velkor {
class render_state_t;
}

namespace velkor::Interface {

enum class view_param_t : int { first_angle = 0, second_angle = 1, distance = 2 };
enum class perspective_param_t : int { first = 0, second = 1 };

// Nothing when a coordinate is NaN.
void look_at(render_state_t& camera, float x, float y, float z, float speed);
// A floor cell (a NaN coordinate looks nowhere) at a height (NaN: the floor).
void look_at_cell(render_state_t& camera, battle::float_point_t cell, float height);
void look_at_point(render_state_t& camera, battle::grid_point_t point, float height);

// `overridden` is the command override flag of the parameter.
void set_view_param(render_state_t& camera, bool& overridden, view_param_t param, float value, float time);
void set_perspective_param(render_state_t& camera, bool& overridden, perspective_param_t param, float value,
                           float time);
// Nothing when a value is NaN.
void set_view_vector(render_state_t& camera, float first, float second, float distance, float speed);

void shake(render_state_t& camera, float strength, double duration);

}  // namespace velkor::Interface
