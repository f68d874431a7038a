/*
 * Converts and scales packed ARGB colours for field drawing, and reads the colour of light 0 from
 * the device.
 */
#include "model/field/field_colour.h"

#include "device/graphics/application/d3d_application.h"

uint32_t FieldColourByte(float component) {
  if (component >= 1.0f) return 255;
  // Written as a negated test so that NaN also gives 0 and never reaches the cast.
  if (!(component > 0.0f)) return 0;
  return static_cast<uint32_t>(component * 255.0f + 0.5f);
}

uint32_t ScaleFieldColour(uint32_t argb, float scale) {
  uint32_t scaled = 0;
  // One byte per pass, blue first: 0x80 at scale 0.5 becomes 0x40, and results above 255 stop
  // there.
  for (int shift = 0; shift < 32; shift += 8) {
    const float component = static_cast<float>((argb >> shift) & 0xFF) / 255.0f;
    scaled |= FieldColourByte(component * scale) << shift;
  }
  return scaled;
}

uint32_t FieldLightColour() {
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (device == nullptr) return 0xFFFFFFFFu;
  uint32_t lighting = 0;
  int32_t enabled = 0;
  D3DLIGHT9 light{};
  // Any failed query counts as no light.
  if (FAILED(device->GetRenderState(D3DRS_LIGHTING, &lighting)) || lighting == 0 ||
      FAILED(device->GetLightEnable(0, &enabled)) || enabled == 0 || FAILED(device->GetLight(0, &light))) {
    return 0xFFFFFFFFu;
  }
  return FieldColourByte(light.Diffuse.a) << 24 | FieldColourByte(light.Diffuse.r) << 16 |
         FieldColourByte(light.Diffuse.g) << 8 | FieldColourByte(light.Diffuse.b);
}
