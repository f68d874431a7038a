/*
 * Turns the lights set on the device into one normal for a whole sprite. SpriteLightNormal
 * collects the enabled lights in a local array, MakeSpriteLightRecord rates each and rejects those
 * that add nothing, and BlendSpriteLightNormal sorts that array in place and folds it into one
 * direction. Nothing is kept between calls, so a change of lights shows at the next draw.
 */
#include "device/sprite/sprite_3d_light.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/d3d9/hresult.h"

namespace {

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

}  // namespace

bool MakeSpriteLightRecord(uint32_t index, const D3DLIGHT9& light, const D3DXVECTOR3& position,
                           const D3DXVECTOR3& eye, SpriteLightRecord* out) {
  float weight = 1.0f;
  D3DXVECTOR3 lightDirection;
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    lightDirection = Normalised(D3DXVECTOR3(light.Direction));
  } else {
    const D3DXVECTOR3 toSprite = position - D3DXVECTOR3(light.Position);
    const float distance = D3DXVec3Length(&toSprite);
    if (distance > light.Range) return false;
    // With attenuations 1, 0.1 and 0, a light 10 units away weighs 1 / 2. Directional lights skip
    // this and keep a weight of 1 at any distance.
    weight = 1.0f / (light.Attenuation0 + light.Attenuation1 * distance +
                     light.Attenuation2 * distance * distance);
    // A light without attenuation would weigh infinitely and poison the blend.
    if (!(weight > 0.0f) || std::isinf(weight)) return false;
    lightDirection = Normalised(toSprite);
  }
  const D3DCOLORVALUE& d = light.Diffuse;
  const float largest = std::max({d.r, d.g, d.b});
  const float smallest = std::min({d.r, d.g, d.b});
  // Half the sum of the largest and smallest channels stands for the colour's lightness. Diffuse
  // (1, 0.5, 0) at weight 0.5 gives 0.25.
  const float strength = weight * (largest + smallest) / 2.0f;
  if (!(strength > 0.0f)) return false;

  const D3DXVECTOR3 viewDirection = Normalised(position - eye);
  out->index = index;
  out->strength = strength;
  out->light = light;
  out->direction = Normalised(lightDirection + viewDirection);
  return true;
}

D3DXVECTOR3 BlendSpriteLightNormal(SpriteLightRecord* records, size_t count) {
  if (count == 0) return D3DXVECTOR3(0, 0, 0);
  std::stable_sort(records, records + count,
                   [](const SpriteLightRecord& a, const SpriteLightRecord& b) {
                     return a.strength > b.strength;
                   });
  float running = records[0].strength;
  D3DXVECTOR3 direction = records[0].direction;
  for (size_t k = 1; k < count; ++k) {
    if (!(running > 0.0f)) break;
    // Strengths 4 and 2 give w = 2 / 4 * 0.5 = 0.25, and the running strength falls to 3.5. As the
    // records are sorted, w stays at or below 0.5 and no later light outweighs the blend so far.
    const float w = records[k].strength / running * 0.5f;
    if (!(w > 0.0f)) break;
    running += (records[k].strength - running) * w;
    D3DXVECTOR3 blended;
    D3DXVec3Lerp(&blended, &direction, &records[k].direction, w);
    direction = Normalised(blended);
  }
  return -direction;
}

D3DXVECTOR3 SpriteLightNormal(IDirect3DDevice9Ex* device, const D3DXVECTOR3& position,
                              const D3DXVECTOR3& eye) {
  SpriteLightRecord records[kSpriteMaxLights];
  size_t count = 0;
  // Only light indices 0 to 7 are looked at. A null device leaves no records and so a zero normal.
  for (uint32_t index = 0; device && index < kSpriteMaxLights; ++index) {
    int32_t enabled = 0;
    if (FAILED(device->GetLightEnable(index, &enabled)) || !enabled) continue;
    D3DLIGHT9 light{};
    if (FAILED(device->GetLight(index, &light))) continue;
    // count moves on only when a record was made, so a rejected light's slot is used again.
    if (MakeSpriteLightRecord(index, light, position, eye, &records[count])) ++count;
  }
  return BlendSpriteLightNormal(records, count);
}
