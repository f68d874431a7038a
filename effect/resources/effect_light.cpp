/*
 * Switches off an effect's device light; the index is forgotten even without a device, so a second
 * call does nothing.
 */
#include "effect/resources/effect_light.h"

#include "device/graphics/drawing/graphic_device.h"

void DisableEffectLight(SEffectLight& light) {
  if (light.index == -1) return;
  if (IDirect3DDevice9Ex* device = velkor::graphic::current_device()) {
    device->LightEnable(static_cast<uint32_t>(light.index), 0);
  }
  light.index = -1;
}
