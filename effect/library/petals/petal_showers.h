#pragma once
// Launchers of the petal and leaf showers: flower, leaf and feather showers at a point, and the
// flat-falling shower other strikes leave at their target.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;
class CSakura;

// The shower kinds of ids 714 to 717 in that order.
enum class shower_kind_t { sakura, maple, ginkgo, plume };

// 120 petals bursting from 2 s above `position` and settling on its height; a petal life of 0
// means 2 s.
CSakura* PlayPetalShower(shower_kind_t kind, const D3DXVECTOR3& position, float scale, double petalLife,
                         double delay);

// A shower that keeps falling to the end of each petal's life; `unused` is taken and ignored.
CSakura* SpawnPetalShower(const char* texture, const D3DXVECTOR3& center, float petalSize, uint32_t colour,
                          float spread, int32_t total, float groundY, int32_t layer, int32_t unused,
                          double petalLife, double delay);

// An area healing of radius `scale` at `position`, then three leaf showers from 0.7 `height`.
void PlayLeafHealing(const D3DXVECTOR3& position, float scale, float height);

// Ids 392, 393 and 714 to 717.
bool RegisterPetalShowerArms(CEffectArmTable& arms);

}  // namespace efEffect
