/*
 * Turns shards of a shattered mesh into triangle billboards. The maker registers a triangle and
 * returns a setter, through which its flight tracks are supplied later; until then those tracks
 * stay as the triangle's constructor left them.
 */
#include "effect/billboard/shatter_triangles.h"

#include <memory>

#include "effect/billboard/triangle.h"
#include "effect/billboard/vertex_mgr.h"

namespace {

// A track of the effect list's kind run by a billboard: the same curve on its first Size values.
template <int Size>
void TakeTrack(SBillboardTrack<Size>& out, const efEffect::EffectTrack& track) {
  out.callback = track.motion;
  out.parameter = track.ease;
  for (int i = 0; i < Size; ++i) {
    out.a[i] = track.p[i];
    out.b[i] = track.q[i];
  }
}

}  // namespace

efEffect::shatter_flight_setter_t MakeShatterTriangle(const efEffect::SShatterShard& shard) {
  SBillboardDesc desc;
  const float size[2] = {shard.width, shard.height};
  SetBillboardDesc(&desc, shard.centre, size, shard.colour, 0.0f, shard.window);
  auto made = std::make_unique<CTriangle>(desc, shard.layer, shard.lifetime);
  // The unique_ptr still owns the triangle during the call, so a refusal deletes it on return.
  // Once accepted, it is released to the batcher.
  if (CVertexMgr::AddWithTexture(shard.texture, made.get()) == nullptr) return {};
  CTriangle* triangle = made.release();
  triangle->axis = shard.spinAxis;
  for (int k = 0; k < 3; ++k) {
    triangle->corners[k] = shard.corners[k];
    triangle->cornerUV[k][0] = shard.texcoords[k].x;
    triangle->cornerUV[k][1] = shard.texcoords[k].y;
    triangle->cornerColor[k] = shard.cornerColours[k];
  }
  // The setter holds a bare pointer and does not keep the triangle alive, so it must be called
  // while the triangle still exists.
  return [triangle](const efEffect::SShatterFlight& flight) {
    TakeTrack(triangle->positionTrack, flight.position);
    TakeTrack(triangle->rotationTrack, flight.spin);
    TakeTrack(triangle->alphaTrack, flight.alpha);
  };
}

void InstallShatterTriangles() {
  efEffect::set_shatter_shard_maker(&MakeShatterTriangle);
}
