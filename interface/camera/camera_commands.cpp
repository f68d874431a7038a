// The light and camera commands of the view facade: each runs once when its queue reaches it.
#include <memory>

#include "interface/actor/actor.h"
#include "interface/camera/camera_moves.h"
#include "interface/camera/light.h"
#include "interface/command/callback.h"
#include "interface/view/view_facade.h"
#include "scene3d/has_3d.h"

namespace velkor::Interface {
namespace {

// The scene's camera, or null while the view has no scene.
render_state_t* view_camera(const implement_t& view) { return view.scene != nullptr ? view.scene->state : nullptr; }

// The render states shared with the scene that owns them, so that a light outliving the scene
// notices.
std::shared_ptr<render_state_t> shared_render_state(const implement_t& view) {
  // Both levels are tested because the pointer below leads into the scene's implement object.
  if (view.scene == nullptr || !view.scene->implement) return nullptr;
  const std::shared_ptr<core::has_3d_t::implement_t>& scene = view.scene->implement;
  // Points at the render state but shares ownership of the whole implement object, so a weak
  // pointer taken from it expires together with that object.
  return std::shared_ptr<render_state_t>(scene, &scene->render_state);
}

// Wraps a camera change as a command. The camera is looked up when the command runs, not when it
// is made, so a scene set in between is the one that moves. Without a scene the change is dropped
// and the queue goes on.
template <class Move>
interface_t::command_t camera_callback(implement_t* view, Move move) {
  return make_moment(view, [view, move = std::move(move)] {
    if (render_state_t* camera = view_camera(*view)) move(*camera);
  });
}

}  // namespace

// The light is copied and the holder moved into the command, so the caller's reference need not
// last until the queue reaches it.
interface_t::command_t view_facade_t::light(std::shared_ptr<void> holder, const D3DLIGHT9& light, double fade_in,
                                            double fade_out) {
  // Copies the view pointer instead of capturing the facade, so the command depends on the view
  // alone.
  return make_moment(view, [view = view, holder = std::move(holder), light, fade_in, fade_out] {
    if (view->core != nullptr) add_light(*view->core, shared_render_state(*view), holder, light, fade_in, fade_out);
  });
}

// The unit number is resolved by the view when the command runs.
interface_t::command_t view_facade_t::regard(std::int32_t unit) {
  return make_moment(view, [view = view, unit] { view->regard(unit); });
}

interface_t::command_t view_facade_t::end_regard() {
  // Clears the regard target only; the focus actor stays as it was, and snap_camera falls back to
  // it.
  return make_moment(view, [view = view] { view->regard_target.reset(); });
}

interface_t::command_t view_facade_t::focus(std::int32_t unit) {
  return make_moment(view, [view = view, unit] {
    // An unknown unit keeps the previous focus instead of clearing it.
    if (const std::shared_ptr<actor_t> actor = view->find_actor(unit)) view->focus_actor = actor;
  });
}

interface_t::command_t view_facade_t::snap_camera() {
  return camera_callback(view, [view = view](render_state_t& camera) {
    // A running regard takes precedence over the focus actor.
    if (view->is_regarding()) {
      view->update_regard();
    } else if (const std::shared_ptr<actor_t> actor = view->focus_actor.lock()) {
      const D3DXVECTOR3& point = actor->position();
      // Speed 0 is a number, so look_at takes the uniform move and not the default one that NaN
      // selects. If the focus actor is gone, the camera stays where it is.
      Interface::look_at(camera, point.x, point.y, point.z, 0.0f);
    }
  });
}

interface_t::command_t view_facade_t::look_at(float x, float y, float z, float speed) {
  // The qualifier is needed: inside the class the plain name finds this member and hides the free
  // function.
  return camera_callback(view, [x, y, z, speed](render_state_t& camera) { Interface::look_at(camera, x, y, z, speed); });
}

interface_t::command_t view_facade_t::look_at_cell(battle::float_point_t cell, float height) {
  return camera_callback(view, [cell, height](render_state_t& camera) { Interface::look_at_cell(camera, cell, height); });
}

interface_t::command_t view_facade_t::look_at_point(battle::grid_point_t point, float height) {
  return camera_callback(view,
                         [point, height](render_state_t& camera) { Interface::look_at_point(camera, point, height); });
}

// Each value is handled by itself: with (0.5, NaN, NaN) the first angle is set and the other two
// are handed back to the field if commands had set them, or else left alone.
interface_t::command_t view_facade_t::set_view(float first, float second, float distance, float time) {
  return camera_callback(view, [view = view, first, second, distance, time](render_state_t& camera) {
    // Slots 0 to 2 belong to the view values and 3 and 4 to the perspective, so the two commands
    // do not release each other's settings.
    bool* overrides = view->view_overrides;
    set_view_param(camera, overrides[0], view_param_t::first_angle, first, time);
    set_view_param(camera, overrides[1], view_param_t::second_angle, second, time);
    set_view_param(camera, overrides[2], view_param_t::distance, distance, time);
  });
}

// All three values or none: a single NaN drops the whole move, and the override flags are not
// touched.
interface_t::command_t view_facade_t::set_view_vector(float first, float second, float distance, float speed) {
  return camera_callback(view, [first, second, distance, speed](render_state_t& camera) {
    Interface::set_view_vector(camera, first, second, distance, speed);
  });
}

interface_t::command_t view_facade_t::set_perspective(float first, float second, float time) {
  return camera_callback(view, [view = view, first, second, time](render_state_t& camera) {
    bool* overrides = view->view_overrides;
    set_perspective_param(camera, overrides[3], perspective_param_t::first, first, time);
    set_perspective_param(camera, overrides[4], perspective_param_t::second, second, time);
  });
}

// Leaves the second value and its flag alone, whereas set_perspective with a NaN second value
// would hand it back to the field.
interface_t::command_t view_facade_t::set_perspective_first(float first, float time) {
  return camera_callback(view, [view = view, first, time](render_state_t& camera) {
    set_perspective_param(camera, view->view_overrides[3], perspective_param_t::first, first, time);
  });
}

interface_t::command_t view_facade_t::shake(float strength, double duration) {
  return camera_callback(view,
                         [strength, duration](render_state_t& camera) { Interface::shake(camera, strength, duration); });
}

}  // namespace velkor::Interface
