#pragma once
// The camera, perspective and lights of one 3D scene: the field's base setting, the current one
// that eases toward shared target records every frame, an eye swing, view shakes, and the
// writing of view, projection, world and viewport to the device.
#include <cstdint>
#include <memory>
#include <vector>

#include "device/graphics/drawing/graphic_camera.h"
#include "model/field_setting.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor {

// Copy on write: the pointer itself when it is the only owner, a private copy when it is
// shared, a new zero record when it is empty.
std::shared_ptr<graphic::raw_camera_t>& make_camera_unique(std::shared_ptr<graphic::raw_camera_t>& camera);
std::shared_ptr<_FLDPERS>& make_perspective_unique(std::shared_ptr<_FLDPERS>& perspective);

class render_state_t {
 public:
  struct data_t;

 private:
  // Declared first: the public pointers below are made from it.
  std::unique_ptr<data_t> storage_;

 public:
  // The orientation the camera ends with, the eye's target and its three smoothing factors.
  struct swing_t {
    float axis;
    float angle;
    float dis;
    float eye_x, eye_y, eye_z;
    float factor_x, factor_y, factor_z;
  };

  // Game code appends {a, a, 0, d}.
  struct shake_t {
    float amplitude;
    float start;
    double elapsed;
    double duration;
  };

  struct data_t {
    data_t();
    ~data_t();
    data_t(const data_t&) = delete;
    data_t& operator=(const data_t&) = delete;

    void step(double dt);
    // Makes the target camera private and hands it the swing's orientation, ending the swing.
    graphic::raw_camera_t& finish_swing();

    SFieldSetting base;
    SFieldSetting current;
    std::shared_ptr<graphic::raw_camera_t> target_camera;
    std::unique_ptr<swing_t> swing;
    std::shared_ptr<graphic::raw_camera_t> camera_speed;
    std::shared_ptr<_FLDPERS> target_perspective;
    std::shared_ptr<_FLDPERS> perspective_speed;
    std::vector<shake_t> shakes;
  };

  render_state_t();
  ~render_state_t();
  render_state_t(const render_state_t&) = delete;
  render_state_t& operator=(const render_state_t&) = delete;

  void set_camera(std::shared_ptr<graphic::raw_camera_t> target, const graphic::raw_camera_t& factors);
  void set_perspective(std::shared_ptr<_FLDPERS> target, const _FLDPERS& factors);
  void move_at(const D3DXVECTOR3& point, float factor_x, float factor_y, float factor_z);
  void move_at_uniform(float factor, const D3DXVECTOR3& point);
  void move_at_default(const D3DXVECTOR3& point);
  void swing(float axis, float angle, float dis, float factor_x, float factor_y, float factor_z);

  // The first light index not enabled in the current setting, -1 when all eight are.
  int free_light() const;
  // Copies the light into the current setting for index 0..7; the enable flag stays.
  bool set_light(unsigned index, const D3DLIGHT9& light);

  void update(double dt);
  void apply();

  data_t* data;
  std::shared_ptr<_FLDPERS>* perspective_speed;
  std::shared_ptr<graphic::raw_camera_t>* camera_speed;
};

}  // namespace velkor
