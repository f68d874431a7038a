// Shattering a mesh: every face becomes a triangle billboard that flies away from the mesh's
// centre, spins about a random axis and fades out over the last 30 % of its life.
#include <cstddef>
#include <vector>

#include "vlib/math/ease_functions.h"
#include "effect/effect_random.h"
#include "effect/model/buffer_lock.h"
#include "effect/model/model_mesh.h"
#include "effect/model/shatter_shard.h"

namespace efEffect {
namespace {

// Half a turn, subtracted from a draw scaled to a full turn so that spin rates fall on both sides
// of zero.
constexpr float kShardPi = 3.1415927f;
constexpr float kShardTwoPi = 6.2831855f;
constexpr float kShardFadeFrom = 0.7f;  // of the lifetime

// A vertex already moved by the caller's matrices, so faces sharing it do not transform it again.
struct shatter_corner_t {
  D3DXVECTOR3 position;
  D3DXVECTOR2 texcoord;
  uint32_t colour;
};

// The corners of the mesh being broken, kept from one shatter to the next: a running effect
// breaks up crystals every few frames and should not ask the heap each time. A scratch grown
// past kKeptCorners by an unusually large mesh is let go afterwards.
constexpr size_t kKeptCorners = 4096;

std::vector<shatter_corner_t>& CornerScratch() {
  static std::vector<shatter_corner_t> corners;
  return corners;
}

// Overwrites the scratch with one entry per vertex, in buffer order, so the mesh's indices address
// it directly. A null matrix leaves that attribute as stored.
void ShatterCorners(const SModelVertex* vertices, uint32_t count, const D3DXMATRIX* positionMatrix,
                    const D3DXMATRIX* texcoordMatrix, std::vector<shatter_corner_t>& corners) {
  corners.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const SModelVertex& v = vertices[i];
    shatter_corner_t& corner = corners[i];
    corner.position = D3DXVECTOR3(v.x, v.y, v.z);
    corner.texcoord = D3DXVECTOR2(v.u, v.v);
    corner.colour = v.colour;
    if (positionMatrix) D3DXVec3TransformCoord(&corner.position, &corner.position, positionMatrix);
    if (texcoordMatrix) D3DXVec2TransformCoord(&corner.texcoord, &corner.texcoord, texcoordMatrix);
  }
}

// Swapping with an empty vector gives the storage back; clear() or resize() would keep the
// capacity.
void ReleaseOversizedScratch(std::vector<shatter_corner_t>& corners) {
  if (corners.capacity() > kKeptCorners) std::vector<shatter_corner_t>().swap(corners);
}

// The mean of the vertices rather than of the faces, so points stored twice, such as the seam
// column of a sphere, weigh double. An empty mesh gives the origin instead of dividing by zero.
D3DXVECTOR3 Centroid(const std::vector<shatter_corner_t>& corners) {
  D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
  for (const shatter_corner_t& corner : corners) sum += corner.position;
  return corners.empty() ? sum : sum / static_cast<float>(corners.size());
}

float DrawAmount() { return velkor::draw_uniform_real(kEffectAmountRange); }

// Pace and spin are drawn separately, so neighbouring shards drift apart. A draw of 0.5 gives pace
// 1.0 and no spin, and lower draws spin the other way.
SShatterFlight ShardFlight(const D3DXVECTOR3& centre, const D3DXVECTOR3& meshCentre, float speed) {
  D3DXVECTOR3 direction = centre - meshCentre;
  D3DXVec3Normalize(&direction, &direction);
  const auto pace = static_cast<float>(0.7 + 0.6 * DrawAmount());
  const D3DXVECTOR3 velocity = direction * pace * speed;
  const float spinRate = DrawAmount() * kShardTwoPi - kShardPi;

  SShatterFlight flight;
  flight.position = {MotionRate3, EaseSqrt, {velocity.x, velocity.y, velocity.z}, {}};
  flight.spin = {MotionRate1, EaseLinear, {spinRate}, {}};
  // A rise fraction of 0 skips the rising phase, so the shard starts at full alpha and holds it to
  // 0.7. At 0.85 of its life the envelope passes (1 - 0.85) / (1 - 0.7) = 0.5 to the ease.
  flight.alpha = {MotionEnvelope1, EaseLinear, {0.0f}, {kShardFadeFrom}};
  return flight;
}

}  // namespace

void C3DModel::Shatter(const char* texture, int layer, const D3DXMATRIX* positionMatrix,
                       const D3DXMATRIX* texcoordMatrix, double lifetime, float speed) {
  if (!buffers) return;
  buffer_lock_t<IDirect3DVertexBuffer9> vertexLock(buffers->vertices.buffer);
  buffer_lock_t<IDirect3DIndexBuffer9> indexLock(buffers->indices.buffer);
  if (!vertexLock.locked() || !indexLock.locked()) return;

  const uint32_t vertexCount = buffers->vertices.count;
  // The scratch is shared by all meshes, so a maker must not call Shatter itself: that would
  // refill the corners this loop is reading.
  std::vector<shatter_corner_t>& corners = CornerScratch();
  ShatterCorners(vertexLock.as<SModelVertex>(), vertexCount, positionMatrix, texcoordMatrix, corners);
  const D3DXVECTOR3 meshCentre = Centroid(corners);
  const uint16_t* indices = indexLock.as<uint16_t>();
  const shatter_shard_maker_t& maker = shatter_shard_maker();

  // Adding on the left keeps the unsigned test from wrapping when there are fewer than three
  // indices, and drops an incomplete last face: 7 indices give faces at 0 and 3.
  for (uint32_t face = 0; face + 3 <= buffers->indices.count; face += 3) {
    const shatter_corner_t* corner[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      // Once one index is out of range, inside stays false, so no later corner is looked up and
      // the whole face is skipped.
      inside = inside && indices[face + k] < vertexCount;
      corner[k] = inside ? &corners[indices[face + k]] : nullptr;
    }
    if (!inside) continue;

    SShatterShard shard;
    shard.centre = (corner[0]->position + corner[1]->position + corner[2]->position) * (1.0f / 3.0f);
    shard.lifetime = lifetime * (0.7 + 0.6 * DrawAmount());
    shard.layer = layer;
    shard.spinAxis = RandomUnitVector();
    shard.texture = texture;
    for (int k = 0; k < 3; ++k) {
      // Offsets from the centre keep the triangle's shape apart from its place, so the flight only
      // has to move the centre.
      shard.corners[k] = corner[k]->position - shard.centre;
      shard.texcoords[k] = corner[k]->texcoord;
      shard.cornerColours[k] = corner[k]->colour;
    }
    // Both functions may be empty, and calling an empty std::function throws, so each is tested
    // first. A refused shard has used its lifetime and axis draws but not those for pace and spin.
    const shatter_flight_setter_t fly = maker ? maker(shard) : shatter_flight_setter_t();
    if (!fly) continue;
    fly(ShardFlight(shard.centre, meshCentre, speed));
  }
  ReleaseOversizedScratch(corners);
}

}  // namespace efEffect
