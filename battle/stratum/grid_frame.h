#pragma once
// The textured frame around an area of tiles: two layers drawn early and tested against the
// depth buffer (a solid pass and a see-through pass), one faint layer drawn over everything.
#include <cstdint>

#include "battle/stratum/grid.h"
#include "scene/node/draw.h"

class D3DTexture;

namespace velkor::stratum {

class grid_enclosed_t : public draw::node_t {
 public:
  // `area`: exclusive ends.
  grid_enclosed_t(const battle::grid_rect_t& area, draw::container_t& draws);
  ~grid_enclosed_t();

  void draw(const draw::bone_t&) override {}

  struct vertex_t {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
  };

  class drawer_t : public draw::node_t {
   public:
    drawer_t(grid_enclosed_t& frame, std::int32_t priority) : node_t(priority), frame(frame) {}
    grid_enclosed_t& frame;
  };
  class lo_t final : public drawer_t {
   public:
    explicit lo_t(grid_enclosed_t& frame);
    void draw(const draw::bone_t&) override;
  };
  class hi_t final : public drawer_t {
   public:
    explicit hi_t(grid_enclosed_t& frame);
    void draw(const draw::bone_t&) override;
  };

  void draw_layer(int layer) const;

  battle::grid_rect_t area;
  vertex_t quads[3][4];
  D3DTexture* texture = nullptr;
  std::shared_ptr<lo_t> lo;
  std::shared_ptr<hi_t> hi;
};

}  // namespace velkor::stratum
