#pragma once
// A puppet's round shadow: a flat square under the figure (or under the middle of some of its
// attach points) whose strength follows the puppet's alpha and grows with its size. Every shadow
// adds its square to one shared batch, which the scene draws once per frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "puppet/implement.h"
#include "scene3d/shadow.h"

namespace velkor::puppet {

struct implement_t::shadow_t {
  using batch_t = core::ROUND_SHADOW::shadow_t;
  using follow_list_t = std::vector<std::unique_ptr<locater_t>>;

  // The batch is shared while any shadow or host holds it; a new one is made, and kept by the
  // host, once it has gone.
  shadow_t(core::has_3d_t* host, const D3DXVECTOR3& offset, follow_list_t follow, float opacity_percent, float size);
  virtual ~shadow_t();

  // The puppet's alpha, 0 to 255.
  void set_alpha(std::uint32_t value);
  // Adds the square to the batch, at most once between two renders of the batch.
  void draw(const D3DXVECTOR3& position, float scale);

  // The batch shared by every shadow while one lives.
  static std::shared_ptr<batch_t> live_batch();

  std::shared_ptr<batch_t> batch;
  follow_list_t follow;
  std::vector<D3DXVECTOR3> follow_positions;
  float opacity_percent;
  std::uint32_t alpha = 0;
  float opacity_factor = 1.0f;
  std::uint32_t vertex_colour = 0;
  std::uint32_t passes = 1;
  D3DXVECTOR3 last_position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset;
  bool has_offset;
  float last_scale = 0.0f;
  float size;
  D3DXMATRIX transform;
  std::int32_t stamp = 1;
  graphic::shadow_vertex_t vertices[4];
  D3DXVECTOR3 draw_position{0.0f, 0.0f, 0.0f};
  float draw_scale = 0.0f;

 private:
  // The puppet's position, or the middle of the attach points it follows.
  D3DXVECTOR3 ground_point(const D3DXVECTOR3& position);
  void place_square();
  void submit();
};

}  // namespace velkor::puppet
