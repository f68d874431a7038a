/*
 * Draws round ground shadows as textured squares gathered in one batch that the live shadows
 * share. The first shadow to find no live batch makes one, and later shadows join it. For a frame,
 * set_alpha turns the puppet's alpha into a vertex colour and a number of passes; draw then finds
 * the ground point, rebuilds what a new position or scale affects, and submits the square.
 * Strength beyond what one vertex alpha can hold comes from drawing the same square again.
 */
#include "puppet/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "puppet/locater/locater.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"

namespace velkor::puppet {
namespace {

constexpr float kGroundLift = 0.2f;
constexpr std::uint32_t kFaintestAlpha = 8;
// Two triangles that share the diagonal between corners 1 and 2 and wind the same way.
constexpr std::uint16_t kSquareIndices[6] = {0, 2, 1, 3, 1, 2};

graphic::shadow_vertex_t square_corner(float x, float z, float u, float v) {
  graphic::shadow_vertex_t corner{};
  corner.x = x;
  corner.y = 0.0f;
  corner.z = z;
  corner.u = u;
  corner.v = v;
  return corner;
}

// The template, one unit wide and centred on the origin. place_square starts from it each time, so
// repeated moves add up no rounding error.
const graphic::shadow_vertex_t kUnitSquare[4] = {square_corner(-0.5f, -0.5f, 0.0f, 0.0f),
                                                  square_corner(0.5f, -0.5f, 1.0f, 0.0f),
                                                  square_corner(-0.5f, 0.5f, 0.0f, 1.0f),
                                                  square_corner(0.5f, 0.5f, 1.0f, 1.0f)};

// Held weakly, so this static doesn't keep the batch alive once its holders are gone.
std::weak_ptr<implement_t::shadow_t::batch_t>& shared_batch() {
  static std::weak_ptr<implement_t::shadow_t::batch_t> batch;
  return batch;
}

// The batch is drawn by the scenes it is registered in; one registration per scene is enough.
void register_in(core::has_3d_t& host, const std::shared_ptr<implement_t::shadow_t::batch_t>& batch) {
  if (host.shadows == nullptr) return;
  for (const auto& entry : *host.shadows) {
    if (entry.lock() == batch) return;
  }
  host.shadows->push_back(batch);
}

bool offset_is_set(const D3DXVECTOR3& offset) {
  // Not-a-number compares unequal to 0, so it sets the flag too.
  return offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f;
}

// The truncation of a non-negative product, written out for values beyond the integer range.
std::int32_t truncated_alpha(float product) {
  if (!(product > 0.0f)) return 0;
  if (product >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(product);
}

}  // namespace

std::shared_ptr<implement_t::shadow_t::batch_t> implement_t::shadow_t::live_batch() { return shared_batch().lock(); }

implement_t::shadow_t::shadow_t(core::has_3d_t* host, const D3DXVECTOR3& offset, follow_list_t follow,
                                float opacity_percent, float size)
    : batch(shared_batch().lock()),
      follow(std::move(follow)),
      opacity_percent(opacity_percent),
      offset(offset),
      has_offset(offset_is_set(offset)),
      size(size) {
  if (!batch) {
    batch = std::make_shared<batch_t>(core::ROUND_SHADOW::make_texture());
    shared_batch() = batch;
    if (host != nullptr && host->core != nullptr) host->core->kept.push_back(batch);
  }
  if (host != nullptr) register_in(*host, batch);
  // `this->` matters: the plain name is the constructor's parameter, which has been moved from.
  // The buffer serves just the bounding sphere in ground_point, used for three or more points, and
  // must match the list's size.
  if (this->follow.size() >= 3) follow_positions.resize(this->follow.size());
  D3DXMatrixIdentity(&transform);
  std::copy(std::begin(kUnitSquare), std::end(kUnitSquare), vertices);
}

implement_t::shadow_t::~shadow_t() = default;

void implement_t::shadow_t::set_alpha(std::uint32_t value) {
  alpha = value;
  const std::int32_t v = truncated_alpha(static_cast<float>(value) * opacity_factor);
  // At most 255 a pass; a strength of 255 or less is one pass.
  passes = std::max<std::uint32_t>(1, (static_cast<std::uint32_t>(v) + 254) / 255);
  // An alpha of 255 with a factor of 1.5 gives 382, drawn as 2 passes of 191.
  const std::uint32_t per_pass = static_cast<std::uint32_t>(v) / passes;
  const std::uint32_t colour = per_pass << 24 | 0x00ffffffu;
  // `passes` is set before this return because strengths of 255 and 510 share the per-pass alpha
  // 255 but need 1 and 2 passes.
  if (colour == vertex_colour) return;
  vertex_colour = colour;
  for (graphic::shadow_vertex_t& corner : vertices) corner.diffuse = colour;
}

// Follows nothing, one point, the middle of two, or the centre of a sphere around three or more.
// If the sphere can't be computed, the puppet's own position serves.
D3DXVECTOR3 implement_t::shadow_t::ground_point(const D3DXVECTOR3& position) {
  D3DXVECTOR3 ground = position;
  if (follow.empty()) return ground;
  D3DXVECTOR3 centre;
  if (follow.size() == 1) {
    centre = *follow[0]->position();
  } else if (follow.size() == 2) {
    const D3DXVECTOR3 first = *follow[0]->position();
    const D3DXVECTOR3 second = *follow[1]->position();
    centre = (first + second) * 0.5f;
  } else {
    for (std::size_t i = 0; i < follow.size(); ++i) follow_positions[i] = *follow[i]->position();
    float radius = 0.0f;
    if (FAILED(D3DXComputeBoundingSphere(follow_positions.data(), static_cast<std::uint32_t>(follow_positions.size()),
                                         sizeof(D3DXVECTOR3), &centre, &radius))) {
      return ground;
    }
  }
  ground.x = centre.x;
  ground.z = centre.z;
  // place_square doesn't read this height; it matters in draw's test for a changed position.
  ground.y = std::max(position.y, 1.0f);
  return ground;
}

void implement_t::shadow_t::draw(const D3DXVECTOR3& position, float scale) {
  D3DXVECTOR3 ground = ground_point(position);
  if (has_offset) {
    ground.x += offset.x;
    ground.z += offset.z;
  }
  bool rebuild = false;
  if (ground != last_position) {
    last_position = ground;
    rebuild = true;
  }
  if (scale != last_scale) {
    last_scale = scale;
    // The strength grows with the cube root of the shadow's width, up to 1.5. A width of 8 gives
    // 2, capped to 1.5; at 60 percent the factor is 0.9.
    float f = std::pow(scale * size, 1.0f / 3.0f);
    if (f > 1.5f) f = 1.5f;
    opacity_factor = f * opacity_percent / 100.0f;
    // The caller's set_alpha ran with the old factor, so the stored alpha is converted again
    // before submitting.
    set_alpha(alpha);
    rebuild = true;
  }
  if (rebuild) place_square();
  submit();
}

void implement_t::shadow_t::place_square() {
  const float width = last_scale * size;
  D3DXMATRIX scaling, translation;
  D3DXMatrixScaling(&scaling, width, 0.0f, width);
  D3DXMatrixTranslation(&translation, last_position.x, kGroundLift, last_position.z);
  transform = scaling * translation;
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3 corner(kUnitSquare[i].x, kUnitSquare[i].y, kUnitSquare[i].z);
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &corner, &transform);
    // draw adds the offset's x and z to the ground point; its height is added here, on top of the
    // fixed lift.
    if (has_offset) placed.y += offset.y;
    vertices[i].x = placed.x;
    vertices[i].y = placed.y;
    vertices[i].z = placed.z;
  }
}

void implement_t::shadow_t::submit() {
  // The faintness test looks at the alpha of one pass. The stamp lets a shadow join the batch once
  // per value of the batch's count, however often it is drawn.
  if ((vertex_colour >> 24) <= kFaintestAlpha || !batch || stamp == batch->count) return;
  stamp = batch->count;
  // Taken before append, this is the index of the square's first corner. Extra passes add indices
  // alone: 2 passes make 12 indices over the same 4 vertices.
  const std::size_t base = batch->vertices.size();
  if (!batch->append(vertices, 4, kSquareIndices, 6)) return;
  for (std::uint32_t pass = 1; pass < passes; ++pass) {
    for (const std::uint16_t index : kSquareIndices) batch->indices.push_back(static_cast<std::uint16_t>(base + index));
  }
}

}  // namespace velkor::puppet
