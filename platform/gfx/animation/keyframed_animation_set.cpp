/*
 * Builds animation sets whose keys are registered one animation at a time and can be read back or
 * packed into a buffer. The factory checks its arguments and creates an empty set with a fixed
 * capacity; RegisterAnimationSRTKeys then sorts copies of the caller's keys into animations_,
 * where the base class finds them for sampling. Indices are positions in that vector, and nothing
 * here removes an entry, so an index stays good for the life of the set.
 */
#include <algorithm>

#include "platform/gfx/animation/animation_packing.h"
#include "platform/gfx/animation/keyed_animation_set.h"

namespace gfx_animation {
namespace {

// Copies the array, so the caller may free its keys afterwards. A null pointer is fine with a
// count of 0 and gives an empty vector.
template <class Key>
std::vector<Key> SortedKeys(const Key* keys, uint32_t count) {
  std::vector<Key> sorted(keys, keys + count);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Key& a, const Key& b) { return a.Time < b.Time; });
  return sorted;
}

template <class Key>
HRESULT CopyKeys(const std::vector<Key>& keys, Key* out) {
  // Null is refused even when there are no keys to copy; otherwise out must hold as many keys as
  // the matching GetNum method reports.
  if (!out) return D3DERR_INVALIDCALL;
  std::copy(keys.begin(), keys.end(), out);
  return D3D_OK;
}

class KeyframedAnimationSet final : public KeyedAnimationSet<ID3DXKeyframedAnimationSet> {
 public:
  KeyframedAnimationSet(const char* name, double ticksPerSecond, D3DXPLAYBACK_TYPE playback,
                        uint32_t capacity, uint32_t numCallbackKeys,
                        const D3DXKEY_CALLBACK* callbackKeys)
      : KeyedAnimationSet(name, ticksPerSecond, playback, numCallbackKeys, callbackKeys),
        capacity_(capacity) {}

  ID3DXKeyframedAnimationSet* AsKeyframed() override { return this; }

  HRESULT RegisterAnimationSRTKeys(const char* name, uint32_t numScaleKeys,
                                   uint32_t numRotationKeys, uint32_t numTranslationKeys,
                                   const D3DXKEY_VECTOR3* scaleKeys,
                                   const D3DXKEY_QUATERNION* rotationKeys,
                                   const D3DXKEY_VECTOR3* translationKeys,
                                   uint32_t* index) override {
    // The capacity given at creation is a hard limit: a set made for 2 animations refuses the
    // third.
    if (!name || animations_.size() >= capacity_) return D3DERR_INVALIDCALL;
    if ((numScaleKeys && !scaleKeys) || (numRotationKeys && !rotationKeys) ||
        (numTranslationKeys && !translationKeys))
      return D3DERR_INVALIDCALL;
    uint32_t existing = 0;
    // Names must be unique, because lookup by name returns the first match and would hide a later
    // duplicate.
    if (GetAnimationIndexByName(name, &existing) == D3D_OK) return D3DERR_INVALIDCALL;
    AnimationKeys keys;
    keys.name = name;
    keys.scale = SortedKeys(scaleKeys, numScaleKeys);
    keys.rotation = SortedKeys(rotationKeys, numRotationKeys);
    keys.translation = SortedKeys(translationKeys, numTranslationKeys);
    animations_.push_back(std::move(keys));
    // The new entry is the last one, so the third animation registered reports index 2.
    if (index) *index = static_cast<uint32_t>(animations_.size() - 1);
    return D3D_OK;
  }

  uint32_t GetNumScaleKeys(uint32_t animation) override {
    return animation < animations_.size() ? uint32_t(animations_[animation].scale.size()) : 0;
  }
  uint32_t GetNumRotationKeys(uint32_t animation) override {
    return animation < animations_.size() ? uint32_t(animations_[animation].rotation.size()) : 0;
  }
  uint32_t GetNumTranslationKeys(uint32_t animation) override {
    return animation < animations_.size() ? uint32_t(animations_[animation].translation.size()) : 0;
  }
  HRESULT GetScaleKeys(uint32_t animation, D3DXKEY_VECTOR3* keys) override {
    if (animation >= animations_.size()) return D3DERR_INVALIDCALL;
    return CopyKeys(animations_[animation].scale, keys);
  }
  HRESULT GetRotationKeys(uint32_t animation, D3DXKEY_QUATERNION* keys) override {
    if (animation >= animations_.size()) return D3DERR_INVALIDCALL;
    return CopyKeys(animations_[animation].rotation, keys);
  }
  HRESULT GetTranslationKeys(uint32_t animation, D3DXKEY_VECTOR3* keys) override {
    if (animation >= animations_.size()) return D3DERR_INVALIDCALL;
    return CopyKeys(animations_[animation].translation, keys);
  }

  // The first three arguments are ignored, so they have no effect on the packed result.
  HRESULT Compress(uint32_t, float, const void*, ID3DXBuffer** compressedData) override {
    return PackAnimationsIntoBuffer(animations_, compressedData);
  }

 private:
  // Private, so the object cannot live on the stack or be deleted through this type.
  ~KeyframedAnimationSet() override = default;
  uint32_t capacity_;
};

}  // namespace
}  // namespace gfx_animation

HRESULT D3DXCreateKeyframedAnimationSet(const char* name, double ticksPerSecond,
                                        D3DXPLAYBACK_TYPE playback, uint32_t numAnimations,
                                        uint32_t numCallbackKeys,
                                        const D3DXKEY_CALLBACK* callbackKeys,
                                        ID3DXKeyframedAnimationSet** animationSet) {
  // Checked before anything is allocated, so on failure *animationSet is not written. A null name
  // is accepted and becomes an empty one.
  if (!animationSet || !gfx_animation::ValidTicksPerSecond(ticksPerSecond) ||
      (numCallbackKeys && !callbackKeys))
    return D3DERR_INVALIDCALL;
  *animationSet = new gfx_animation::KeyframedAnimationSet(
      name, ticksPerSecond, playback, numAnimations, numCallbackKeys, callbackKeys);
  return D3D_OK;
}
