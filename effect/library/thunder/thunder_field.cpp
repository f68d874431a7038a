/*
 * Strikes a whole grid of points at once, square or diamond shaped. PlayThunderField limits the
 * count, walks the cells around the centre and has StrikeFieldCell make the bolts, ring and
 * optional ball for each. Nothing made is kept, and the field's delay is applied to each part as
 * it is created. The two strike functions fill in a blue field and add their sounds.
 */
#include "effect/library/thunder/thunder_field.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/sound_chord.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/resources/effect_texture.h"
#include "vlib/log.h"

namespace efEffect {
namespace {

constexpr uint32_t kRingAlphas[] = {0xB4, 0x80, 0x60, 0x40, 0x30, 0x20};

void StrikeFieldCell(const D3DXVECTOR3& cell, const thunder_field_t& field, bool withBall) {
  // Bolts grow with the size, but ring and ball grow with its square: size 2 doubles the bolts and
  // makes the ring four times as large.
  const float s = field.size;
  const D3DXVECTOR3 top = cell + D3DXVECTOR3(0.0f, 40.0f, 0.0f);
  const D3DXVECTOR3 middle = cell + D3DXVECTOR3(0.0f, 20.0f, 0.0f);
  const int bolts = field.diamond ? 3 : 2;
  for (int k = 0; k < bolts; ++k) {
    auto* bolt =
        std::make_unique<CLightningVolt>(top, middle, cell, (k == 0 ? 0.8f : 0.4f) * s, 0.0f, 0, 1.0).release();
    bolt->taper = true;
    bolt->elapsed = -field.delay;
    if (!field.blue) LoadEffectTexture(&bolt->texture, "thunder_04");
  }
  const uint32_t rgb = field.blue ? 0x6464C8u : 0xC86432u;
  if (CBillboard* ring =
          SpawnBillboard("circle_11", cell, 0.7, 5.0f * s * s, (ThunderFieldRingAlpha(field.count) << 24) | rgb, 5)) {
    DelayParticle(*ring, field.delay);
  }
  if (!withBall) return;
  if (CThunderBall* ball = CThunderBall::Create(cell, 5.0f * s * field.ballFactor * s, 0.7f, field.blue, 1.0)) {
    ball->elapsed = -field.delay;
  }
}

}  // namespace

// Both ends are clamped, as the table has just six entries and is read at count - 1. Larger fields
// get fainter rings, which overlap more.
uint32_t ThunderFieldRingAlpha(int32_t count) {
  if (count < 1) return kRingAlphas[0];
  if (count > 6) return kRingAlphas[5];
  return kRingAlphas[count - 1];
}

void PlayThunderField(const D3DXVECTOR3& position, const thunder_field_t& asked) {
  // A copy, so that the cap below changes the count for the whole field without touching the
  // caller's.
  thunder_field_t field = asked;
  if (field.count <= 0) return;
  if (field.count > kMostThunderFieldCount) {
    LogPrintf("efEffect:PlayThunderField: count %d taken as %d.", field.count, kMostThunderFieldCount);
    field.count = kMostThunderFieldCount;
  }
  // A count of 3 reaches 2 cells each way: 25 cells in a square, 13 in a diamond. The cap of 16
  // means at most 961 cells.
  const int reach = field.count - 1;
  for (int i = -reach; i <= reach; ++i) {
    for (int j = -reach; j <= reach; ++j) {
      if (field.diamond && std::abs(i) + std::abs(j) > reach) continue;
      const D3DXVECTOR3 cell = position + D3DXVECTOR3(j * field.spacing, 0.0f, i * field.spacing);
      StrikeFieldCell(cell, field, !field.centreBallOnly || (i == 0 && j == 0));
    }
  }
}

void PlayThunderStrike(const D3DXVECTOR3& position, int32_t count, float size, bool diamond) {
  // The values are matched to the struct's fields by position, so reordering thunder_field_t would
  // change their meaning here.
  PlayThunderField(position, {count, size, true, diamond, 0.5f, 5.0f, false, 0.0});
  PlaySoundChord({"ef153", "ef931"});
  PlayEffectSound("ef930b", 95);
}

void PlayThunderStrikeHeavy(const D3DXVECTOR3& position, int32_t count, float size, bool diamond) {
  PlayThunderField(position, {count, size, true, diamond, 0.5f, 5.0f, false, 0.0});
  PlaySoundChord({"ef153", "ef931", "ef930", "ef803"});
}

}  // namespace efEffect
