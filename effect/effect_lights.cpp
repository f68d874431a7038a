#include "effect/effect_lights.h"

#include <utility>

namespace efEffect {

namespace {

std::function<void()>& ApplyLightsHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void CLight::ApplyLights() {
  if (ApplyLightsHook()) ApplyLightsHook()();
}

void CLight::SetApplyLightsHook(std::function<void()> hook) { ApplyLightsHook() = std::move(hook); }

}  // namespace efEffect
