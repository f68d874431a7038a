#pragma once
// The parts of a puppet the battle actor reads and writes: where it stands, its heading and
// lean, its 2D scale, its lift and ground snap. A null puppet reads as zero and takes nothing.
#include <array>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface::puppet_pose {

void set_display_point(puppet::puppet_t* puppet, const D3DXVECTOR3& point);
float yaw(const puppet::puppet_t* puppet);
void set_yaw(puppet::puppet_t* puppet, float yaw);
float lean(const puppet::puppet_t* puppet);
void set_lean(puppet::puppet_t* puppet, float lean);
// Turns the figure's drawn direction to the heading just written.
void refresh(puppet::puppet_t* puppet);
// { x, y }; { 1, 1 } without puppet.
std::array<float, 2> scale_pair(const puppet::puppet_t* puppet);
void set_scale_pair(puppet::puppet_t* puppet, float value);
float lift(const puppet::puppet_t* puppet);
// NaN keeps the base lift; the value applies at once.
void set_base_lift(puppet::puppet_t* puppet, float value);
void set_offset(puppet::puppet_t* puppet, const D3DXVECTOR3& offset);
void set_ground_snap(puppet::puppet_t* puppet, float value);
// The figure's motion starts over.
void restart_motion(puppet::puppet_t* puppet);
bool is_model(const puppet::puppet_t* puppet);

}  // namespace velkor::Interface::puppet_pose
