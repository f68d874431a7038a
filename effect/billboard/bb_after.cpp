/*
 * Drops a copy of a billboard whenever its elapsed time crosses a multiple of the interval. The
 * base update runs first, so the copy takes the values the tracks have just written.
 */
#include "effect/billboard/bb_after.h"

#include <cmath>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/vertex_mgr.h"

namespace {

// The whole intervals in `time`, as the unsigned conversion gives them (0 below one interval).
uint64_t WholeIntervals(double time, double interval) {
  const double count = std::trunc(time / interval);
  if (!(count > 0.0)) return 0;
  return count >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(count);
}

// A plain billboard copy, for the after-image.
class CAfterImage final : public CBillboard {
 public:
  CAfterImage(const CBillboard& source, double life) : CBillboard(source, life) {}
};

}  // namespace

CBBAfter::CBBAfter(const SBillboardDesc& desc, int layer, double life)
    : CBillboard(desc, layer, life), afterImageLife(life) {}

bool CBBAfter::Update(double dt) {
  if (!CBillboard::Update(dt)) return false;
  // With an interval of 0.1, a step from 0.19 to 0.21 changes the count from 1 to 2; a step across
  // several multiples still drops one image.
  if (afterImageInterval != 0.0 &&
      WholeIntervals(elapsed - dt, afterImageInterval) != WholeIntervals(elapsed, afterImageInterval)) {
    return SpawnAfterImage();
  }
  return true;
}

bool CBBAfter::SpawnAfterImage() {
  auto* image = new CAfterImage(*this, afterImageLife);
  image->flags &= ~(kBillboardRegistered | kBillboardKeepOnFinish);
  // The copy constructor takes the pointer without a reference, yet the destructor releases one.
  if (image->texture != nullptr) image->texture->AddRef();
  image->trackMask = 0;
  image->elapsed = 0.0;
  if (CVertexMgr::Add(image) != nullptr) {
    image->position = position;
    image->positionTrack.callback = DefaultBillboardTrack;
  }
  return true;
}
