#pragma once
// The trap that stays on the ground once it is laid: a darkened disc under a spider web and a
// ring, drawn by the trap itself. It never ends by itself; told to end, it fades out in 0.5 s.
// It does not follow its owner.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/effect.h"
#include "effect/effect_block_allocator.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// sqrt(t / 0.15) up to 0.15, then 1.
float EaseRiseQuick(double t);

class CSetTrap : public CEffect {
 public:
  // Listed at once; two flashes of the web and ring follow a second later.
  CSetTrap(const D3DXVECTOR3& position, float scale);

  // 0 starts the fade; a second 0 does not restart it and nothing revives a fading trap.
  void SetAlive(int level) override;
  // Advances the quads and the fade under the update gate; false once the fade is complete.
  bool Update(double dt) override;
  // The disc multiplies what is drawn by one minus its colour; the web and ring draw as the
  // layer's other particles do.
  bool Draw() override;

  // disc, web, ring; never registered
  std::vector<std::unique_ptr<CPrimitive>, effect_block_allocator_t<std::unique_ptr<CPrimitive>>> quads;
  double fade_duration = 0.0;
  double fade_elapsed = 0.0;
  uint32_t shadow_color = 0x64FFFFFF;
  uint32_t web_color = 0xC86464C8;
};

}  // namespace efEffect
