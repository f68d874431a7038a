#pragma once
// Effect point lights. Every live CLight stands in one list in creation order; ApplyLights
// pushes them to the device before lit models are drawn, each at a device light index it keeps
// for its whole life (index 0 is left to the scene's own light).
#include <cstdint>
#include <functional>
#include <list>

#include "effect/effect.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "vlib/math/ease_functions.h"

namespace efEffect {

// A point light whose reach follows a brightness curve: up over `fade_in_time`, or down over
// `fade_out_time` once that is set. Dark means all three attenuations at the largest float.
class CLight : public CEffect {
 public:
  // A dark point light of `color` (red, green, blue, alpha in 0 to 1), appended to the list.
  CLight(const D3DXVECTOR3& position, const float color[4], float radius, double fadeInTime);
  // Leaves the list and switches off the device light it holds.
  ~CLight() override;

  bool Update(double dt) override;

  // Pushes every listed light to the device, then runs the observer hook when one is set.
  static void ApplyLights();
  // Called after each ApplyLights; for the screens' tests that check when lights are applied.
  static void SetApplyLightsHook(std::function<void()> hook);
  static const std::list<CLight*>& Lights();

  D3DLIGHT9 light{};
  int32_t light_index = -1;
  float radius;
  float attenuation_ratio = 1.0f;
  float level = 0.0f;
  double fade_in_time;
  double fade_out_time = 0.0;
  bool end_when_dark = false;
  EaseFn easing = EaseLinear;

 private:
  // Takes the first free device index from 1 up, or leaves the light without one.
  void FindDeviceIndex();
  void SetDark();
};

}  // namespace efEffect
