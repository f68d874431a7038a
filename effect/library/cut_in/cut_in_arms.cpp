/*
 * Starts picture cut-ins for six effect ids. An arm converts the request's float parameters to
 * whole numbers, constructs a CCutIn and returns null, so the dispatcher gets no effect back.
 * Plain arms share StartPlainCutIn; the variant arms go through StartCutIn.
 */
#include <cstdint>
#include <memory>

#include "effect/dispatch/attached_group_scope.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/cut_in/cut_in.h"
#include "vlib/math/rounding.h"

namespace efEffect {

void StartCutIn(int picture, int variant, float size, int facing, bool announce) {
  // Declared before the cut-in so that the scope is open while the constructor runs; it closes
  // when the function returns.
  attached_group_scope_t attached;
  // release() stops the temporary unique_ptr from deleting the new cut-in at the end of the
  // statement; no pointer to it is kept here.
  std::make_unique<CCutIn>(picture, variant, 0, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(size, size),
                           facing < 0, announce)
      .release();
}

namespace {

int32_t RequestInt(float value) { return velkor::truncate_to_int32(value); }

void StartPlainCutIn(int picture) {
  std::make_unique<CCutIn>(picture, -1, 0, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(1.0f, 1.0f), false,
                           false)
      .release();
}

CEffect* FlyThroughArm(const SEffectRequest&) {
  StartPlainCutIn(CCutIn::kFlyThroughPicture);
  return nullptr;
}

CEffect* PictureTwentyArm(const SEffectRequest&) {
  StartPlainCutIn(20);
  return nullptr;
}

CEffect* RequestedPictureArm(const SEffectRequest& request) {
  StartPlainCutIn(RequestInt(request.param1.AsFloat()));
  return nullptr;
}

CEffect* PicturePairArm(const SEffectRequest& request) {
  // Unlike the plain arms, this one opens an attached scope, fixes the variant at 0 and passes
  // param2 where they pass 0. The direction is truncated before the sign test, so -0.5 counts as
  // 0.
  attached_group_scope_t attached;
  std::make_unique<CCutIn>(RequestInt(request.param1.AsFloat()), 0, RequestInt(request.param2.AsFloat()), 1.0f,
                           D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(request.scale, request.scale),
                           RequestInt(request.direction.x) < 0, false)
      .release();
  return nullptr;
}

template <bool Announce>
CEffect* VariantCutInArm(const SEffectRequest& request) {
  StartCutIn(RequestInt(request.param1.AsFloat()), RequestInt(request.param2.AsFloat()), request.scale,
             RequestInt(request.direction.x), Announce);
  return nullptr;
}

constexpr library_arm_t kCutInArms[] = {
    {557, FlyThroughArm},         {558, PictureTwentyArm},     {559, RequestedPictureArm},
    {670, PicturePairArm},        {406, VariantCutInArm<false>}, {603, VariantCutInArm<true>},
};

}  // namespace

bool RegisterCutInArms(CEffectArmTable& arms) { return RegisterArmList(arms, kCutInArms); }

}  // namespace efEffect
