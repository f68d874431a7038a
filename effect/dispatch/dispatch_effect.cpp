#include "effect/dispatch/dispatch_effect.h"

#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/smoke_emitter.h"
#include "effect/effect.h"

namespace efEffect {
namespace {

// The emitter is made as the default arm always made it, unlisted and returned to no one, so it
// never shows; it is deleted at once instead of being left behind.
CEffect* DefaultEffectArm(const SEffectRequest& request) {
  std::unique_ptr<CEffect> unseen(LaunchSmokeTest(request.position, request.scale));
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
