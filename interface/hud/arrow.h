#pragma once
// The target arrow: a flat ribbon arching from one world point to another, widening from a thin
// start to a triangular head, filled in two tones and outlined. It is built once for the camera
// of its making and then stays fixed in the world; its owner decides how long it is drawn.
#include <cstdint>
#include <vector>

#include "platform/gfx/d3dx/d3dx_line.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/render.h"

namespace velkor::Interface {

struct arrow_vertex_t {
  float x, y, z;
  D3DCOLOR colour;
};

struct arrow_geometry_t {
  std::vector<arrow_vertex_t> fill;
  std::vector<arrow_vertex_t> back;
  std::vector<std::uint16_t> indices;
  std::vector<D3DXVECTOR3> outline;
  // The step where the shaft ends and the head begins (1..29).
  int head_step = 0;
};

// The camera the ribbon is built for: its viewport and combined transform, and the HUD's scale.
struct arrow_camera_t {
  D3DVIEWPORT9 viewport;
  D3DXMATRIX transform;
  float screen_scale;
};

inline constexpr D3DCOLOR kArrowRed = 0xffff0000u;

D3DCOLOR arrow_fill_colour(D3DCOLOR colour);
D3DCOLOR arrow_edge_colour(D3DCOLOR colour);

// Whether a pair of ribbon points is stored first-then-second; only arrows running mostly along
// the z axis reorder their pairs by world x.
bool arrow_pair_in_order(const D3DXVECTOR3& first, const D3DXVECTOR3& second, bool along_z, bool forward);

// Empty when the span is zero or not a number, or the camera cannot be inverted.
arrow_geometry_t build_arrow_geometry(D3DCOLOR colour, const D3DXVECTOR3& start, const D3DXVECTOR3& end,
                                      float height, const arrow_camera_t& camera);

class arrow_t : public render::node_t {
 public:
  // Built for the scene's current camera.
  arrow_t(D3DCOLOR colour, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height);
  ~arrow_t();
  arrow_t(const arrow_t&) = delete;
  arrow_t& operator=(const arrow_t&) = delete;

  void render(render::context_t& context) override;

  static constexpr int drawn_pass = 7;

  arrow_geometry_t geometry;
  ID3DXLine* line = nullptr;
  D3DCOLOR edge_colour;

 private:
  static void on_reset(int phase, int succeeded, void* data);
};

}  // namespace velkor::Interface
