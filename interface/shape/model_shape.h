#pragma once
// A flat figure from the model of its record, drawn in the 3D scene but kept at one size on
// screen: every frame it is placed just in front of the camera under its screen point, turned
// to face the camera and pitched by its height on screen (-35 degrees at the top, -5 at the
// bottom). A model that fails to load leaves a shape that does nothing.
#include <cstdint>
#include <memory>

#include "interface/shape/shape.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/render.h"
#include "scene3d/scene_figure.h"

class CFieldMap;

namespace velkor::core {
class has_3d_t;
}

namespace velkor::Interface {

struct actorinf_t;

class model_shape_t : public render::node_t, public shape_t, public core::scene_figure_t {
 public:
  // `path` is the model's path inside the model folder ("ENEMY\UNIT0000000A").
  model_shape_t(const actorinf_t& record, const char* path);
  ~model_shape_t() override;

  void pre_render(const render::view_capture_t& view) override;
  void render(render::context_t&) override {}
  CModel* figure_model() const override;

  void set_position(float x, float y) override;
  void set_scale(float scale) override;
  void set_opacity(double opacity) override;

  // The world matrix for a camera: scale, a turn of 45 degrees about y, the pitch, the
  // camera's rotation and the point under the screen position. False when the view cannot be
  // inverted.
  bool placement(const render::view_capture_t& view, D3DXMATRIX& out);

  CFieldMap* model = nullptr;  // one reference
  float x = 0.0f;
  float y = 0.0f;
  float pitch = 0.0f;  // radians
  float scale = 1.0f;
  float size;
  std::uint32_t opacity = 255;
  std::uint32_t applied_opacity = 255;
  D3DXMATRIX world;
  bool dirty = false;

 private:
  float plane_height_;
  D3DXPLANE plane_;
};

// The shape, entered into the scene's render container when the model loaded.
std::shared_ptr<model_shape_t> make_model_shape(core::has_3d_t* scene, const actorinf_t& record, const char* path);

}  // namespace velkor::Interface
