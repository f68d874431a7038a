#pragma once
// The camera that effects may take over: a key curve of camera keys played over a duration.
// It acts only while at least one effect uses it.
#include <cstdint>

#include "effect/keyframe_curve.h"
#include "vlib/math/ease_functions.h"

// Of the 14 floats, 13 take part in the blending: target 0-2, three spare floats 3-5, up 6-8,
// yaw 9, pitch 10, a spare float 11 and distance 12; the 14th is carried along.
using SEffectCameraKey = efEffect::SKeyframeKey;

struct SEffectCamera {
  // Requests an effect makes of the screen for one frame; the scenario player clears them after
  // its effect update whenever the first is set.
  uint8_t frameRequests[2] = {0, 0};
  efEffect::SKeyframeCurve curve;
  SEffectCameraKey current;
  double duration = 0.0;  // 0: not moving
  double elapsed = 0.0;
  EaseFn easing = nullptr;
  int32_t users = 0;  // effects that hold the camera

  // Moves along the curve by `dt` while a duration runs; the duration ends once the eased
  // position reaches 1.
  void Advance(double dt);
  // Puts the device camera where the current key says, and the billboard view with it.
  void Apply();
  // Back to an idle camera without keys or users.
  void Reset();
};

SEffectCamera& GetEffectCamera();
