/*
 * Steps a carrier for its owning effect and reports its stretched screen rectangle.
 */
#include "effect/library/common/carrier_steps.h"

#include "effect/billboard/billboard.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/common/screen_rect.h"

namespace efEffect {

bool RunCarrier(const CEffect& owner, CBillboard& carrier, double dt) {
  // A shut gate adds 0, so elapsed stands still while Update still runs.
  carrier.elapsed += GatedStep(owner, dt);
  return carrier.Update(dt);
}

void AppendCarrierRect(const CBillboard& carrier, float widthFactor, float heightFactor,
                       std::vector<platform::win::RECT>& rects) {
  float r[4];
  carrier.GetScreenRect(r);
  // Half the gain goes to each side: width 100 at factor 1.5 adds 25 left and right.
  const float widen = 0.5f * (widthFactor - 1.0f) * (r[2] - r[0]);
  const float heighten = 0.5f * (heightFactor - 1.0f) * (r[1] - r[3]);
  r[0] -= widen;
  r[2] += widen;
  r[1] += heighten;
  r[3] -= heighten;
  rects.push_back(ToScreenRect(r));
}

}  // namespace efEffect
