/*
 * Makes a set from packed bytes by unpacking them once, at creation, into plain key lists. The set
 * is then a KeyedAnimationSet holding those lists, and it packs them again when its compressed
 * data is asked for.
 */
#include "platform/gfx/animation/animation_packing.h"
#include "platform/gfx/animation/keyed_animation_set.h"
#include "platform/gfx/effect/d3dx_effect.h"

namespace gfx_animation {
namespace {

class CompressedAnimationSet final : public KeyedAnimationSet<ID3DXCompressedAnimationSet> {
 public:
  CompressedAnimationSet(const char* name, double ticksPerSecond, D3DXPLAYBACK_TYPE playback,
                         std::vector<AnimationKeys> animations, uint32_t numCallbackKeys,
                         const D3DXKEY_CALLBACK* callbackKeys)
      : KeyedAnimationSet(name, ticksPerSecond, playback, numCallbackKeys, callbackKeys) {
    // animations_ belongs to the base class, so it can be set only in the body, not in the
    // initializer list.
    animations_ = std::move(animations);
  }

  ID3DXCompressedAnimationSet* AsCompressed() override { return this; }

  HRESULT GetCompressedData(ID3DXBuffer** compressedData) override {
    return PackAnimationsIntoBuffer(animations_, compressedData);
  }

 private:
  // Private, so outside code cannot delete the set directly or place it on the stack.
  ~CompressedAnimationSet() override = default;
};

}  // namespace
}  // namespace gfx_animation

HRESULT D3DXCreateCompressedAnimationSet(const char* name, double ticksPerSecond,
                                         D3DXPLAYBACK_TYPE playback, ID3DXBuffer* compressedData,
                                         uint32_t numCallbackKeys,
                                         const D3DXKEY_CALLBACK* callbackKeys,
                                         ID3DXCompressedAnimationSet** animationSet) {
  // Callback keys may be null only when their count is 0.
  if (!animationSet || !compressedData || !gfx_animation::ValidTicksPerSecond(ticksPerSecond) ||
      (numCallbackKeys && !callbackKeys))
    return D3DERR_INVALIDCALL;
  std::vector<gfx_animation::AnimationKeys> animations;
  // *animationSet is written only after the unpacking succeeds, so on bad data it keeps the value
  // it had.
  if (!gfx_animation::UnpackAnimations(
          static_cast<const uint8_t*>(compressedData->GetBufferPointer()),
          compressedData->GetBufferSize(), &animations))
    return D3DERR_INVALIDCALL;
  *animationSet = new gfx_animation::CompressedAnimationSet(
      name, ticksPerSecond, playback, std::move(animations), numCallbackKeys, callbackKeys);
  return D3D_OK;
}
