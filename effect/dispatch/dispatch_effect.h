#pragma once
// Starting effects by id: the one way any part of the game starts the effects of an effect id.
#include "effect/dispatch/effect_request.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffect;
class CEffectArmTable;

// Runs the arm of the request's id (EffectArms()) and returns the main effect of a held id, or
// null; ids without an arm start the default effect, a smoke emitter. For the arms registered as
// reading finite times, a start, scale or value that is no finite number reaches the arm as the
// play operations give it (scale 1, the others 0), so that none runs for ever on it.
CEffect* DispatchEffect(const SEffectRequest* request);
// The same through a table of the caller's.
CEffect* DispatchEffect(const SEffectRequest* request, const CEffectArmTable& arms);

// A request with start 0, no direction, variant and parameters; a null target is the origin.
CEffect* PlayEffect(int32_t id, const D3DXVECTOR3* position, float scale, const D3DXVECTOR3* target);
// PlayEffect at scale 1 towards the origin.
CEffect* PlayEffectAt(int32_t id, const D3DXVECTOR3* position);

}  // namespace efEffect
