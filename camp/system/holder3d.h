#pragma once
// The camp's 3D layer, made when a camp screen first asks for it: the camera and perspective of
// the camp figures and, behind everything, the facility's background picture over the window.
#include <memory>

#include "camp/camp_io.h"
#include "device/graphics/drawing/graphic_texture.h"
#include "scene/node/draw.h"
#include "scene3d/has_3d.h"

namespace velkor::camp {

class facilitator_t;

class camp_io_t::holder3d_t : public draw::node_t, public core::has_3d_t {
 public:
  // Pre-transformed position, diffuse colour, one texture coordinate.
  struct vertex_t {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
  };
  static constexpr uint32_t kVertexFormat = 0x144;
  static constexpr int32_t kDrawOrder = static_cast<int32_t>(0x80000001u);

  holder3d_t(core::core_t& core, facilitator_t* facility);

  void draw(const draw::bone_t& parent) override;
  // The background, then the figures over it.
  void draw_layer(int layer);
  void draw_background(int layer);

  bool has_background() const { return picture_ != nullptr; }
  const vertex_t (&quad() const)[4] { return quad_; }

 private:
  void load_background(facilitator_t* facility);
  void place_camera();

  std::shared_ptr<graphic::file_texture_t> picture_;
  vertex_t quad_[4] = {};
};

}  // namespace velkor::camp
