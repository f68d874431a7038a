#include "effect/dispatch/dispatch_effect.h"

#include <cmath>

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

bool IsFinite(SEffectParam value) { return std::isfinite(value.AsFloat()); }

bool HasNonFiniteValue(const SEffectRequest& request) {
  return !std::isfinite(request.start) || !std::isfinite(request.scale) || !IsFinite(request.param1) ||
         !IsFinite(request.param2);
}

// Such values take those the play operations give: scale 1, every other 0.
SEffectRequest WithFiniteValues(const SEffectRequest& request) {
  SEffectRequest mended = request;
  if (!std::isfinite(mended.start)) mended.start = 0.0;
  if (!std::isfinite(mended.scale)) mended.scale = 1.0f;
  if (!IsFinite(mended.param1)) mended.param1 = SEffectParam::FromFloat(0.0f);
  if (!IsFinite(mended.param2)) mended.param2 = SEffectParam::FromFloat(0.0f);
  return mended;
}

}  // namespace

CEffect* DispatchEffect(const SEffectRequest* request, const CEffectArmTable& arms) {
  const effect_arm_t arm = arms.Find(request->id);
  if (arm == nullptr) return DefaultEffectArm(*request);
  if (arms.Reads(request->id) != arm_reads_t::finite_times || !HasNonFiniteValue(*request)) return arm(*request);
  const SEffectRequest mended = WithFiniteValues(*request);
  return arm(mended);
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
