#pragma once
// Cutting wind: flat spinning wind blades fly from the caster to the target, and a burst of
// rings, glows and sparks opens where they arrive; a spinning blow can also shower cherry petals.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CPrimitive;

namespace efEffect {

class CEffectArmTable;

// The burst at `center`, made whole in its first update after the delay; it draws nothing.
class CReppa : public CEffect {
 public:
  CReppa(const D3DXVECTOR3& center, float size, double delay);
  bool Update(double dt) override;

  D3DXVECTOR3 center;
  float size;
};

// A flat "wind_00" blade turning three times about a point off its centre on its way from `from`
// to `to` over `flightTime`; a flight of no time leaves it at `to`. Null when it is not taken.
CPrimitive* SpawnWindBlade(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, uint32_t colour,
                           double flightTime, double delay);

// One blade arriving after `delay` and the burst it opens at `to` then: a hit impact when
// `impact`, else pale (blue) or pink glows, sparks and rings.
void PlayReppaStrike(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, bool pale, bool impact,
                     double delay);
// The pale strike at size 5 for a size of 0.
void PlayReppaImpact(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, bool impact, double delay);

// Rings, a rotating blow and eight petal showers stacked above `position`.
void PlaySakuraBurst(const D3DXVECTOR3& position);

// Twenty-four red slashes scattered round `position` at size 8, 0.03 s apart, each ringed with
// sparks: the blue scatter of the knife techniques in red.
void PlayRedHitFlurry(const D3DXVECTOR3& position);

// Ids 63, 64, 399, 587, 588, 625, 633 and 722.
bool RegisterReppaArms(CEffectArmTable& arms);

}  // namespace efEffect
