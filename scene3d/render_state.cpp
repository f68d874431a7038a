/*
 * Eases a scene's camera and perspective toward target records and writes the result to the
 * device. update() runs step() for the elapsed time and then apply(); apply() alone writes the
 * same state again without moving anything on. The camera calls change targets, factors and the
 * swing, so the view itself moves only in later steps. Target records may be shared between
 * scenes, so code that writes into one makes it private first.
 */
#include "scene3d/render_state.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_defaults.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "vlib/random/random_engine.h"
#include "vlib/random/random_seed.h"

namespace velkor {
namespace {

// Records that every new scene shares until it gets targets of its own; never deleted.
const std::shared_ptr<graphic::raw_camera_t>& zero_camera() {
  static graphic::raw_camera_t zeros;
  // The deleter does nothing because the record is a static, not a heap object. This handle also
  // counts as an owner, so a scene holding the record never looks like its only owner and copies
  // it before writing.
  static const std::shared_ptr<graphic::raw_camera_t> handle(&zeros, [](graphic::raw_camera_t*) {});
  return handle;
}

const std::shared_ptr<_FLDPERS>& zero_perspective() {
  static _FLDPERS zeros;
  static const std::shared_ptr<_FLDPERS> handle(&zeros, [](_FLDPERS*) {});
  return handle;
}

graphic::raw_camera_t all_ones_camera() {
  graphic::raw_camera_t c;
  c.targetX = c.targetY = c.targetZ = c.yaw = c.pitch = c.distance = 1.0f;
  return c;
}

// The view shake's own generator state, so that shaking never moves the game's random sequence.
Xorshift::xorshift128_t& shake_generator() {
  // Seeded once, at the first use; after that the sequence continues from one shake to the next.
  static Xorshift::xorshift128_t state = [] {
    const random_seed128_t seed = NewRandomSeed();
    return Xorshift::xorshift128_t{seed[0], seed[1], seed[2], seed[3]};
  }();
  return state;
}

// Exchanges the two generator states for its lifetime. Two live at once would cancel out and put
// the game's generator back in use, so they must not be nested; a copy would swap once too often
// on destruction.
class generator_swap_t {
 public:
  generator_swap_t() { std::swap(global_random_engine(), shake_generator()); }
  ~generator_swap_t() { std::swap(global_random_engine(), shake_generator()); }
  generator_swap_t(const generator_swap_t&) = delete;
  generator_swap_t& operator=(const generator_swap_t&) = delete;
};

}  // namespace

// May point the caller's own pointer at a new record; other owners keep the old one unchanged. A
// new scene's target has at least two owners, the static handle and the scene, so its first write
// goes to a copy.
std::shared_ptr<graphic::raw_camera_t>& make_camera_unique(std::shared_ptr<graphic::raw_camera_t>& camera) {
  if (!camera) {
    camera = std::make_shared<graphic::raw_camera_t>();
  } else if (camera.use_count() != 1) {
    camera = std::make_shared<graphic::raw_camera_t>(*camera);
  }
  return camera;
}

std::shared_ptr<_FLDPERS>& make_perspective_unique(std::shared_ptr<_FLDPERS>& perspective) {
  if (!perspective) {
    perspective = std::make_shared<_FLDPERS>();
  } else if (perspective.use_count() != 1) {
    perspective = std::make_shared<_FLDPERS>(*perspective);
  }
  return perspective;
}

// Only the targets start out shared; the speed records belong to this scene from the beginning.
render_state_t::data_t::data_t()
    : target_camera(zero_camera()),
      camera_speed(std::make_shared<graphic::raw_camera_t>(all_ones_camera())),
      target_perspective(zero_perspective()),
      perspective_speed(std::make_shared<_FLDPERS>(_FLDPERS{1.0f, 1.0f, 1.0f, 1.0f})) {}

render_state_t::data_t::~data_t() = default;

// Without a swing it only makes the target private and returns it.
graphic::raw_camera_t& render_state_t::data_t::finish_swing() {
  graphic::raw_camera_t& target = *make_camera_unique(target_camera);
  if (swing) {
    target.yaw = swing->axis;
    target.pitch = swing->angle;
    target.distance = swing->dis;
    swing.reset();
  }
  return target;
}

// Without a swing the camera record eases directly. With one, the eye eases along its own path and
// the orientation is worked out again from the eye and the look-at point.
void render_state_t::data_t::step(double dt) {
  constexpr double unit = field::kFrameUnit;
  if (!swing) {
    if (target_camera) current.EaseCamera(dt, unit, *target_camera);
  } else {
    // Taken before EaseCamera, which changes the camera this position is computed from.
    D3DXVECTOR3 eye = SFieldSetting::EyePosition(current.camera);
    if (target_camera) current.EaseCamera(dt, unit, *target_camera);
    bool moving = field::ease_toward(eye.x, swing->eye_x, swing->factor_x, dt, unit);
    // The call stands left of the || so that it runs even while x is still moving; the other way
    // round, z and y would wait for x.
    moving = field::ease_toward(eye.z, swing->eye_z, swing->factor_z, dt, unit) || moving;
    moving = field::ease_toward(eye.y, swing->eye_y, swing->factor_y, dt, unit) || moving;
    if (!moving) {
      // Lands exactly on the goal. This must come before finish_swing(), which destroys the swing
      // the values are read from.
      eye = D3DXVECTOR3(swing->eye_x, swing->eye_y, swing->eye_z);
      finish_swing();
    }
    graphic::raw_camera_t& camera = current.camera;
    const float dx = camera.targetX - eye.x;
    const float dy = camera.targetY - eye.y;
    const float dz = camera.targetZ - eye.z;
    const float dis = std::sqrt(dx * dx + dy * dy + dz * dz);
    camera.distance = dis;
    // An eye on the look-at point has no direction: the orientation stays.
    if (dis != 0.0f) {
      // With the eye 3 above and 4 behind the look-at point, dx is 0, dy -3, dz 4 and dis 5: yaw
      // is 0 and pitch is asin(0.6), about 0.64, so a positive pitch looks down.
      camera.yaw = std::atan2(dx, dz);
      camera.pitch = std::asin(-dy / dis);
    }
  }
  if (target_perspective) current.EasePerspective(dt, unit, *target_perspective);

  if (!shakes.empty()) {
    for (auto it = shakes.begin(); it != shakes.end();) {
      it->elapsed += dt;
      if (it->elapsed >= it->duration) {
        it = shakes.erase(it);
        continue;
      }
      const double t = it->duration == 0.0 ? 1.0 : it->elapsed / it->duration;
      const double start = it->start;
      // Falls in a straight line to zero: a start of 2 and a duration of 4 give 2 + (0 - 2) * 0.25
      // = 1.5 after 1.
      it->amplitude = static_cast<float>(start + (0.0 - start) * t);
      ++it;
    }
    // Shakes do not add up; the largest amplitude wins. When the last one has just been erased,
    // this writes 0 and so stops the shake; later steps with an empty list leave camera_shake
    // alone.
    float strongest = 0.0f;
    for (size_t i = 0; i < shakes.size(); ++i) {
      strongest = i == 0 ? shakes[i].amplitude : std::max(strongest, shakes[i].amplitude);
    }
    current.camera_shake = strongest;
  }
}

// The speed pointers refer to members inside the heap record, so they stay valid as long as this
// object lives.
render_state_t::render_state_t()
    : storage_(std::make_unique<data_t>()),
      data(storage_.get()),
      perspective_speed(&data->perspective_speed),
      camera_speed(&data->camera_speed) {}

render_state_t::~render_state_t() = default;

// Drops a running swing where it is, without jumping to its end. The record is taken as shared, so
// changes another owner makes to it also steer this scene until a write here makes it private.
void render_state_t::set_camera(std::shared_ptr<graphic::raw_camera_t> target, const graphic::raw_camera_t& factors) {
  data->swing.reset();
  data->target_camera = std::move(target);
  data->current.camera_speed = factors;
}

void render_state_t::set_perspective(std::shared_ptr<_FLDPERS> target, const _FLDPERS& factors) {
  data->target_perspective = std::move(target);
  data->current.perspective_speed = factors;
}

// Moves the look-at target only: yaw, pitch, distance and a running swing stay. The factors go to
// the current setting, not to the camera_speed record that move_at_default reads.
void render_state_t::move_at(const D3DXVECTOR3& point, float factor_x, float factor_y, float factor_z) {
  graphic::raw_camera_t& target = *make_camera_unique(data->target_camera);
  target.targetX = point.x;
  target.targetY = point.y;
  target.targetZ = point.z;
  data->current.camera_speed.targetX = factor_x;
  data->current.camera_speed.targetY = factor_y;
  data->current.camera_speed.targetZ = factor_z;
}

void render_state_t::move_at_uniform(float factor, const D3DXVECTOR3& point) { move_at(point, factor, factor, factor); }

void render_state_t::move_at_default(const D3DXVECTOR3& point) {
  const graphic::raw_camera_t& speed = *data->camera_speed;
  move_at(point, speed.targetX, speed.targetY, speed.targetZ);
}

// The goal for the eye is fixed here from the target's present look-at point, so a move_at made
// afterwards does not shift it. A swing already running is replaced.
void render_state_t::swing(float axis, float angle, float dis, float factor_x, float factor_y, float factor_z) {
  graphic::raw_camera_t& target = *make_camera_unique(data->target_camera);
  target.yaw = axis;
  target.pitch = angle;
  target.distance = dis;
  const D3DXVECTOR3 eye = SFieldSetting::EyePosition(target);
  if (!data->swing) data->swing = std::make_unique<swing_t>();
  *data->swing = swing_t{axis, angle, dis, eye.x, eye.y, eye.z, factor_x, factor_y, factor_z};
}

int render_state_t::free_light() const {
  for (int i = 0; i < 8; ++i) {
    if (data->current.light_enabled[i] == 0) return i;
  }
  return -1;
}

// The index is unsigned, so a -1 from free_light() becomes a huge number and is refused.
bool render_state_t::set_light(unsigned index, const D3DLIGHT9& light) {
  if (index >= 8) return false;
  data->current.lights[index] = light;
  return true;
}

void render_state_t::update(double dt) {
  data->step(dt);
  apply();
}

void render_state_t::apply() {
  const SFieldSetting& current = data->current;
  // Without a shake the game's generator stays in place and the shake's own is not even seeded.
  if (current.camera_shake == 0.0f) {
    current.ApplyView();
  } else {
    generator_swap_t swap;
    current.ApplyView();
  }
  D3D_SetPerspective(current.perspective.fov, current.perspective.aspect, current.perspective.near,
                     current.perspective.far);
  graphic::set_world_matrix(graphic::identity_matrix());
  D3D_SetViewport(graphic::default_viewport().get());
  D3D_UpdateScreenTransform();
}

}  // namespace velkor
