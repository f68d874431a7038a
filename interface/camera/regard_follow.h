#pragma once
// How the regarding camera approaches its target point: at once when the look-at point is
// nearly there, with the camera's near speeds scaled down by the distance when it is close, and
// with its own follow speeds when it is far.
#include "platform/gfx/math/d3dx_math.h"

namespace velkor {
class render_state_t;
}

namespace velkor::Interface {

// Below this distance the camera counts as on its target.
inline constexpr float kOnTargetDistance = 0.001f;
// From this distance on the camera follows at its own speeds.
inline constexpr float kFarDistance = 5.0f;
// How far ahead of a moving target the camera looks.
inline constexpr float kLeadDistance = 2.5f;

// max(0.25, sqrt(distance / 5)): the share of the near speeds used at a distance below 5.
float near_speed_factor(float distance);

// The camera's look-at point as it is now, not its target.
D3DXVECTOR3 current_look_at(const render_state_t& camera);

// 1 when the point is where the camera looks (within 0.001), else -1.
int regard_state_at(const render_state_t& camera, const D3DXVECTOR3& point);

// Sets the look-at target to the point with speeds by its distance from the current look-at
// point; nothing when the camera looks exactly there or the point has no position.
void approach(render_state_t& camera, const D3DXVECTOR3& point);

}  // namespace velkor::Interface
