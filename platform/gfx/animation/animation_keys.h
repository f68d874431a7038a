#pragma once
// The keys of one animation and how a set samples them: linear between scale and translation
// keys, spherical between rotation keys, the first key's value before it and the last key's
// value after it.
#include <string>
#include <vector>

#include "platform/gfx/animation/d3dx_animation_set.h"

namespace gfx_animation {

struct AnimationKeys {
  std::string name;
  std::vector<D3DXKEY_VECTOR3> scale;
  std::vector<D3DXKEY_QUATERNION> rotation;
  std::vector<D3DXKEY_VECTOR3> translation;
};

// Keys are sampled at a time in ticks. With no keys the identity value is given.
D3DXVECTOR3 SampleScale(const std::vector<D3DXKEY_VECTOR3>& keys, double ticks);
D3DXVECTOR3 SampleTranslation(const std::vector<D3DXKEY_VECTOR3>& keys, double ticks);
D3DXQUATERNION SampleRotation(const std::vector<D3DXKEY_QUATERNION>& keys, double ticks);

// The time of the last key of any animation, in ticks.
float LastKeyTime(const std::vector<AnimationKeys>& animations);

// A position in seconds mapped into [0, period] by the playback type.
double PeriodicPosition(D3DXPLAYBACK_TYPE playback, double period, double position);

}  // namespace gfx_animation
