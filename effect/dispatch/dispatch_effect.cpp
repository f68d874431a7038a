#include "effect/dispatch/dispatch_effect.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect.h"
#include "vlib/log.h"

namespace efEffect {
namespace {

// An id without an arm shows nothing: an emitter made here would be listed and returned to no
// one, so it could never show and would only be left behind.
CEffect* DefaultEffectArm(const SEffectRequest& request) {
  LogPrintf("efEffect:DispatchEffect: effect id %d has no effect.", request.id);
  return nullptr;
}

}  // namespace

CEffect* DispatchEffect(const SEffectRequest* request, const CEffectArmTable& arms) {
  const effect_arm_t arm = arms.Find(request->id);
  return arm != nullptr ? arm(*request) : DefaultEffectArm(*request);
}

CEffect* DispatchEffect(const SEffectRequest* request) { return DispatchEffect(request, EffectArms()); }

CEffect* PlayEffect(int32_t id, const D3DXVECTOR3* position, float scale, const D3DXVECTOR3* target) {
  SEffectRequest request;
  request.id = id;
  request.position = *position;
  if (target != nullptr) request.target = *target;
  request.scale = scale;
  return DispatchEffect(&request);
}

CEffect* PlayEffectAt(int32_t id, const D3DXVECTOR3* position) {
  return PlayEffect(id, position, 1.0f, nullptr);
}

}  // namespace efEffect
