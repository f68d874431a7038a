#pragma once
// Marks drawn over the floor in 3D: the outline of every walkable tile, squares, rays of
// squares and filled boxes on tiles. Each mark is a source (culled when the view changes) with a
// near drawer (depth tested) and an x-ray drawer (faint, over walls) in the floor's draw container.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/generator/rogue_map.h"
#include "battle/stratum/grid.h"
#include "platform/gfx/d3dx/d3dx_line.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"

namespace velkor::stratum {

using overlay_points_t = std::vector<battle::grid_point_t>;

inline constexpr float kLineHeight = 0.2f;
inline constexpr float kBoxHeight = 0.175f;

// Segments (two points each) outlining every tile the generator drew.
std::vector<D3DXVECTOR3> grid_outline_segments(const ROGUE::CRogueMap& map);
// Closed squares (five points each); an empty list gives one never-visible square of NaN.
std::vector<D3DXVECTOR3> square_loops(const overlay_points_t& points);
// Boxes (four corners each); an empty list gives one never-visible box of NaN.
std::vector<D3DXVECTOR3> box_corners(const overlay_points_t& points);
// The drawn tiles from one step past `start` in direction 0 (north) to 7, clockwise.
overlay_points_t ray_tiles(const ROGUE::CRogueMap& map, battle::grid_point_t start, std::int32_t direction);

// The primitives of `size` points of which a projected point lies inside the viewport.
std::vector<std::size_t> visible_primitives(const std::vector<D3DXVECTOR3>& vertices, std::size_t size,
                                            const D3DVIEWPORT9& viewport, const D3DXMATRIX& transform);

std::uint32_t scale_alpha(std::uint32_t argb, std::uint32_t factor);

class line_source_t : public draw::node_t {
 public:
  line_source_t(std::size_t size, std::shared_ptr<const std::vector<D3DXVECTOR3>> vertices, std::uint32_t colour,
                float width, bool ray, draw::container_t& draws);
  ~line_source_t();

  // Culls again when the view serial changed.
  void prepare(const draw::bone_t& parent) override;
  void draw(const draw::bone_t&) override {}
  void cull(const D3DVIEWPORT9& viewport, const D3DXMATRIX& transform);
  void draw_lines(std::uint32_t colour, bool depth_test);

  class drawer_t : public draw::node_t {
   public:
    drawer_t(line_source_t& source, std::int32_t priority, std::uint32_t colour, bool depth_test)
        : node_t(priority), colour(colour), depth_test(depth_test), source(source) {}
    void draw(const draw::bone_t&) override {
      if (source.shown) source.draw_lines(colour, depth_test);
    }
    std::uint32_t colour;
    bool depth_test;
    line_source_t& source;
  };

  const std::size_t size;
  const std::shared_ptr<const std::vector<D3DXVECTOR3>> vertices;
  std::uint32_t colour;
  // False while the floor keeps it parked for its holder's next equal request.
  bool shown = true;
  std::vector<D3DXVECTOR3> kept;
  int stamp = 0;
  ID3DXLine* line = nullptr;
  std::shared_ptr<drawer_t> near_drawer;
  std::shared_ptr<drawer_t> xray_drawer;
  // What a request is matched against.
  overlay_points_t points;
  battle::grid_point_t start{0, 0};
  std::int32_t direction = -1;
};

class box_source_t : public draw::node_t {
 public:
  box_source_t(const overlay_points_t& points, std::uint32_t colour, draw::container_t& draws,
               advancer::container_t& advancers);

  void prepare(const draw::bone_t& parent) override;
  void draw(const draw::bone_t&) override {}
  void cull(const D3DVIEWPORT9& viewport, const D3DXMATRIX& transform);

  struct vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
  };

  class drawer_t : public draw::node_t, public advancer::node_t {
   public:
    drawer_t(box_source_t& source, std::int32_t priority, int slot, bool depth_test)
        : draw::node_t(priority), depth_test(depth_test), slot(slot), source(source) {}
    void advance(const inputter::state_t& state) override;
    void draw(const draw::bone_t&) override;
    bool depth_test;
    int slot;
    double phase = 0.0;
    double pulse = 1.0;
    box_source_t& source;
  };

  std::vector<D3DXVECTOR3> corners;
  std::uint32_t colours[2];
  std::vector<vertex_t> screen;
  std::vector<std::uint16_t> indices;
  int stamp = 0;
  overlay_points_t points;
  std::shared_ptr<drawer_t> near_drawer;
  std::shared_ptr<drawer_t> xray_drawer;
};

// Several rays as one mark.
class ray_group_t : public draw::node_t {
 public:
  void prepare(const draw::bone_t& parent) override {
    for (const auto& ray : rays) ray->prepare(parent);
  }
  void draw(const draw::bone_t&) override {}
  std::vector<std::shared_ptr<line_source_t>> rays;
  battle::grid_rect_t area{0, 0, 0, 0};
  std::int32_t direction = -1;  // -1: the oblique rays
};

}  // namespace velkor::stratum
