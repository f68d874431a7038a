#pragma once
// The effect point lights reach the device through one hook, so that the screens that draw
// effects need not know whether any effect lights exist; until one is installed it does nothing.
#include <functional>

namespace efEffect {

class CLight {
 public:
  // Pushes every live effect light to the device.
  static void ApplyLights();
  static void SetApplyLightsHook(std::function<void()> hook);
};

}  // namespace efEffect
