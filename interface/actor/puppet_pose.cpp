/*
 * Gives the actor code null-tolerant access to a puppet's placement fields. Each function first
 * resolves the puppet to its inner figure, then reads or writes one property there; the heading
 * sits one level deeper, on the figure's main holder. With no figure, reads return a neutral value
 * and writes do nothing, so callers need no checks of their own. Writing the heading does not turn
 * the drawn direction; that takes a refresh afterwards.
 */
#include "interface/actor/puppet_pose.h"

#include "puppet/holder/holder.h"
#include "puppet/puppet.h"

namespace velkor::Interface::puppet_pose {
namespace {

// Covers both a null puppet and a puppet that has no inner figure, so the callers test one pointer
// only.
puppet::implement_t* figure(const puppet::puppet_t* puppet) { return puppet ? puppet->get() : nullptr; }

}  // namespace

void set_display_point(puppet::puppet_t* puppet, const D3DXVECTOR3& point) {
  if (puppet::implement_t* made = figure(puppet)) made->position = point;
}

float yaw(const puppet::puppet_t* puppet) {
  const puppet::implement_t* made = figure(puppet);
  // The main holder can be missing even when the figure exists, so it has its own check here, in
  // set_yaw and in refresh.
  return made && made->main_holder ? made->main_holder->facing_angle : 0.0f;
}

void set_yaw(puppet::puppet_t* puppet, float value) {
  puppet::implement_t* made = figure(puppet);
  if (made && made->main_holder) made->main_holder->facing_angle = value;
}

float lean(const puppet::puppet_t* puppet) {
  const puppet::implement_t* made = figure(puppet);
  return made ? made->rotation : 0.0f;
}

void set_lean(puppet::puppet_t* puppet, float value) {
  if (puppet::implement_t* made = figure(puppet)) made->rotation = value;
}

void refresh(puppet::puppet_t* puppet) {
  puppet::implement_t* made = figure(puppet);
  if (made && made->main_holder) made->main_holder->snap_direction();
}

std::array<float, 2> scale_pair(const puppet::puppet_t* puppet) {
  const puppet::implement_t* made = figure(puppet);
  // The neutral scale is 1, not 0, so a caller that multiplies by it changes nothing.
  if (!made) return {1.0f, 1.0f};
  return {made->horizontal_factor, made->vertical_factor};
}

void set_scale_pair(puppet::puppet_t* puppet, float value) {
  // One value goes to both axes, so a pair that differed before becomes uniform.
  if (puppet::implement_t* made = figure(puppet)) made->horizontal_factor = made->vertical_factor = value;
}

float lift(const puppet::puppet_t* puppet) {
  const puppet::implement_t* made = figure(puppet);
  return made ? made->display_scale : 0.0f;
}

void set_base_lift(puppet::puppet_t* puppet, float value) {
  // The second scale is handed back as it stands, so that only the first one changes.
  if (puppet::implement_t* made = figure(puppet)) made->set_scale(value, made->second_scale);
}

void set_offset(puppet::puppet_t* puppet, const D3DXVECTOR3& offset) {
  if (puppet::implement_t* made = figure(puppet)) made->offset = offset;
}

void set_ground_snap(puppet::puppet_t* puppet, float value) {
  if (puppet::implement_t* made = figure(puppet)) made->ground = value;
}

void restart_motion(puppet::puppet_t* puppet) {
  if (puppet::implement_t* made = figure(puppet)) made->update_passive(true);
}

bool is_model(const puppet::puppet_t* puppet) {
  const puppet::implement_t* made = figure(puppet);
  // Both letter cases count as a model; a missing figure does not.
  return made && (made->category == 'M' || made->category == 'm');
}

}  // namespace velkor::Interface::puppet_pose
