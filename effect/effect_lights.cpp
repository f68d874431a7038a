/*
 * Keeps the effect point lights and hands them to the device. A light joins a shared list when
 * built and leaves it when destroyed. Update turns elapsed time into a level, a range and
 * attenuations, and ApplyLights sends these to the device. A light gets its device index the first
 * time it is applied and gives it up when a device call fails, so the next ApplyLights searches
 * again.
 */
#include "effect/effect_lights.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "device/graphics/drawing/graphic_device.h"
#include "effect/effect_globals.h"

namespace efEffect {

namespace {

constexpr int kLightLayer = 16;  // updated, never drawn
constexpr float kPiSquared = 9.869605f;
constexpr float kTwoPi = 6.2831855f;

std::list<CLight*>& LightList() {
  static std::list<CLight*> lights;
  return lights;
}

std::function<void()>& ApplyLightsHook() {
  static std::function<void()> hook;
  return hook;
}

// D3DERR_INVALIDCALL is taken to mean that no light was set at this index yet, so it counts as
// free; any other failure counts as taken.
bool DeviceLightIsFree(IDirect3DDevice9Ex* device, uint32_t index) {
  int32_t enabled = 0;
  const HRESULT result = device->GetLightEnable(index, &enabled);
  if (result == D3DERR_INVALIDCALL) return true;
  return SUCCEEDED(result) && enabled == 0;
}

}  // namespace

CLight::CLight(const D3DXVECTOR3& position, const float color[4], float radius, double fadeInTime)
    : CEffect(kLightLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      radius(radius),
      fade_in_time(fadeInTime) {
  light.Type = D3DLIGHT_POINT;
  light.Falloff = 1.0f;
  SetDark();
  light.Position = {position.x, position.y, position.z};
  const D3DCOLORVALUE colour{color[0], color[1], color[2], color[3]};
  light.Diffuse = colour;
  light.Specular = colour;
  light.Ambient = colour;
  elapsed = level * fadeInTime;
  LightList().push_back(this);
}

CLight::~CLight() {
  LightList().remove(this);
  if (light_index != -1) {
    if (IDirect3DDevice9Ex* device = velkor::graphic::current_device()) {
      device->LightEnable(static_cast<uint32_t>(light_index), 0);
    }
    light_index = -1;
  }
}

void CLight::SetDark() {
  light.Range = 0.0f;
  light.Attenuation0 = FLT_MAX;
  light.Attenuation1 = FLT_MAX;
  light.Attenuation2 = FLT_MAX;
}

bool CLight::Update(double) {
  level = 0.0f;
  double fraction;
  if (fade_out_time != 0.0) {
    if (elapsed > fade_out_time) return !end_when_dark;
    fraction = 1.0 - std::min(1.0, elapsed / fade_out_time);
  } else {
    // Avoids dividing by zero below; the level stays 0 and the light's values are left as they
    // were.
    if (fade_in_time == 0.0) return true;
    fraction = std::min(1.0, elapsed / fade_in_time);
  }
  level = static_cast<float>(fraction);
  const float reach = easing(fraction) * radius;
  // A reach of 0 would divide by zero below. With reach 2, Range is about 19.74 and Attenuation1
  // about 1.57.
  if (reach == 0.0f) {
    SetDark();
    return true;
  }
  light.Range = reach * kPiSquared;
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = kTwoPi / (reach * reach);
  light.Attenuation2 = light.Attenuation1 * attenuation_ratio;
  return true;
}

void CLight::FindDeviceIndex() {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  D3DCAPS9 caps{};
  if (device == nullptr || FAILED(device->GetDeviceCaps(&caps))) return;
  // With MaxActiveLights at 8 this tries 1 to 7; when none is free, light_index stays -1.
  for (uint32_t index = 1; index < caps.MaxActiveLights; ++index) {
    if (DeviceLightIsFree(device, index)) {
      light_index = static_cast<int32_t>(index);
      return;
    }
  }
}

void CLight::ApplyLights() {
  for (CLight* each : LightList()) {
    // The search must stay inside this loop: each light is enabled before the next one looks, so
    // two lights do not pick the same index.
    if (each->light_index == -1) each->FindDeviceIndex();
    if (each->light_index == -1) continue;
    IDirect3DDevice9Ex* device = velkor::graphic::current_device();
    const auto index = static_cast<uint32_t>(each->light_index);
    if (device == nullptr || FAILED(device->SetLight(index, &each->light)) ||
        FAILED(device->LightEnable(index, 1))) {
      each->light_index = -1;
    }
  }
  if (ApplyLightsHook()) ApplyLightsHook()();
}

void CLight::SetApplyLightsHook(std::function<void()> hook) { ApplyLightsHook() = std::move(hook); }

const std::list<CLight*>& CLight::Lights() { return LightList(); }

}  // namespace efEffect
