#pragma once
// Light-blue and white tubes that shoot up from a point and sink back while they widen, with a
// spray of droplets and six flat swirls spinning on the ground one after another.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectModel;

// A twelve-sided tube, transparent at its top, widening to `width` while its height rises to
// `height` at half its life and sinks back; tubes of layer 2 show both faces. A tube whose mesh
// cannot be built stays listed without texture or tracks at scale 0, unseen until its end.
CEffectModel* SpawnArcTube(const D3DXVECTOR3& position, uint32_t color, float width, float height, float topRadius,
                           int layer, double lifetime, double delay);
// Four tubes, the spray and the swirls, all `delay` seconds late.
void SpawnTubeBurst(const D3DXVECTOR3& position, float scale, double delay);
// The burst at once with "ef105".
void LaunchTubeBurst(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
