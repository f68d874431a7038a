/*
 * Holds named animations as key arrays and answers the read side of an animation set interface
 * from them. The template parameter is that interface, which leaves a derived class to fill
 * animations_ and add what its own interface needs. Keys are timed in ticks while callers ask in
 * seconds, and ticksPerSecond_ links the two. A running time goes through GetPeriodicPosition
 * first, and the result is what GetSRT samples.
 */
#pragma once
// What keyframed and compressed sets share: name, ticks, playback, callback keys and sampling of
// the keys they hold.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/animation/animation_keys.h"

namespace gfx_animation {

template <class Interface>
class KeyedAnimationSet : public Interface {
 public:
  const char* GetName() override { return name_.c_str(); }
  double GetPeriod() override {
    // A last key at 4800 ticks with 2400 ticks per second gives 2 seconds; a rate of zero gives 0
    // rather than a division by zero.
    return ticksPerSecond_ > 0.0 ? double(LastKeyTime(animations_)) / ticksPerSecond_ : 0.0;
  }
  double GetPeriodicPosition(double position) override {
    return PeriodicPosition(playback_, GetPeriod(), position);
  }
  uint32_t GetNumAnimations() override { return static_cast<uint32_t>(animations_.size()); }
  HRESULT GetAnimationNameByIndex(uint32_t index, const char** name) override {
    if (!name || index >= animations_.size()) return D3DERR_INVALIDCALL;
    *name = animations_[index].name.c_str();
    return D3D_OK;
  }
  HRESULT GetAnimationIndexByName(const char* name, uint32_t* index) override {
    if (!name || !index) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < animations_.size(); ++i) {
      // The match is exact and case-sensitive, and on a miss index is left untouched.
      if (animations_[i].name == name) {
        *index = static_cast<uint32_t>(i);
        return D3D_OK;
      }
    }
    return D3DERR_NOTFOUND;
  }
  HRESULT GetSRT(double periodicPosition, uint32_t animation, D3DXVECTOR3* scale,
                 D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override {
    if (animation >= animations_.size()) return D3DERR_INVALIDCALL;
    const AnimationKeys& keys = animations_[animation];
    // No wrapping happens here: 0.5 s at 4800 ticks per second samples tick 2400.
    const double ticks = periodicPosition * ticksPerSecond_;
    if (scale) *scale = SampleScale(keys.scale, ticks);
    if (rotation) *rotation = SampleRotation(keys.rotation, ticks);
    if (translation) *translation = SampleTranslation(keys.translation, ticks);
    return D3D_OK;
  }
  D3DXPLAYBACK_TYPE GetPlaybackType() override { return playback_; }
  double GetSourceTicksPerSecond() override { return ticksPerSecond_; }
  uint32_t GetNumCallbackKeys() override { return static_cast<uint32_t>(callbacks_.size()); }
  HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) override {
    if (!keys) return D3DERR_INVALIDCALL;
    // The caller's array must have room for GetNumCallbackKeys() entries.
    std::copy(callbacks_.begin(), callbacks_.end(), keys);
    return D3D_OK;
  }

 protected:
  KeyedAnimationSet(const char* name, double ticksPerSecond, D3DXPLAYBACK_TYPE playback,
                    uint32_t numCallbackKeys, const D3DXKEY_CALLBACK* callbackKeys)
      : name_(name ? name : ""),
        ticksPerSecond_(ticksPerSecond),
        playback_(playback),
        callbacks_(callbackKeys, callbackKeys + (callbackKeys ? numCallbackKeys : 0)) {
    // Stable, so callbacks that share a time keep the order they were given in.
    std::stable_sort(
        callbacks_.begin(), callbacks_.end(),
        [](const D3DXKEY_CALLBACK& a, const D3DXKEY_CALLBACK& b) { return a.Time < b.Time; });
  }

  std::vector<AnimationKeys> animations_;

 private:
  std::string name_;
  double ticksPerSecond_;
  D3DXPLAYBACK_TYPE playback_;
  std::vector<D3DXKEY_CALLBACK> callbacks_;
};

// Sets can be built from untrusted counts: ticks must be a positive finite number and a key
// array must be given for every non-zero count.
inline bool ValidTicksPerSecond(double ticksPerSecond) {
  // NaN fails both comparisons and infinity fails the second.
  return ticksPerSecond > 0.0 && ticksPerSecond < 1e300;
}

}  // namespace gfx_animation
