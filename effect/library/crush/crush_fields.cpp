/*
 * Builds crush effects cell by cell on the ground. The cross and the two diamonds reduce their
 * scale to a crush_field_t, and LayCrushField walks the cells it describes. RaiseGroundCrush makes
 * one crush and returns it, so that the caller can still set its start time. The diamonds play
 * their own sounds, while the cross leaves them to its caller.
 */
#include "effect/library/crush/crush_fields.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "effect/effect_sound.h"
#include "effect/library/crush/crush.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/common/sound_chord.h"
#include "effect/resources/effect_model.h"

namespace efEffect {
namespace {

struct crush_field_t {
  int reach;    // cells with |i| + |j| <= reach
  float unit;   // u
  float kBase;  // k = (kBase - 0.5 m) kUnit
  float kUnit;
  bool withDust;
  double delay;
};

void LayCrushField(const D3DXVECTOR3& position, const crush_field_t& field) {
  for (int i = -field.reach; i <= field.reach; ++i) {
    for (int j = -field.reach; j <= field.reach; ++j) {
      const int m = std::abs(i) + std::abs(j);
      if (m > field.reach) continue;
      const D3DXVECTOR3 cell = position + D3DXVECTOR3(5.0f * j * field.unit, 0.0f, 5.0f * i * field.unit);
      if (field.withDust) {
        // With a delay of 0, rows -1, 0 and 1 pass 0.02, 0 and -0.02, so a row with a higher i
        // starts later.
        SpawnCrushDust(cell, true, 4.0f * field.unit, 8.0f * field.unit, false, 0.3, -0.02 * i - field.delay);
      }
      // k falls with the distance from the centre: in PlayCrushWideDiamond at scale 12, m = 0, 1,
      // 2, 3 gives 2, 1.5, 1 and 0.5. kBase must stay above half of reach, or the outer cells get
      // a k of zero or less.
      const float k = field.kUnit * (field.kBase - 0.5f * static_cast<float>(m));
      RaiseGroundCrush(cell, position.y, k)->elapsed = -field.delay;
    }
  }
}

}  // namespace

CCrush* RaiseGroundCrush(const D3DXVECTOR3& cell, float groundY, float k) {
  auto* crush =
      std::make_unique<CCrush>(D3DXVECTOR3(cell.x, groundY - k, cell.z), D3DXVECTOR3(2.0f * k, 4.0f * k, 2.0f * k))
          .release();
  LoadEffectModel(&crush->model, "crush_break", "crush_break");
  return crush;
}

void PlayRockSmash(const D3DXVECTOR3& position, float scale) {
  SpawnCrushGrid(position, 3, scale, 0.0);
  std::make_unique<CRotateHit>(position, 0xC8C85032, 0.3, 1.2f * scale).release();
  PlaySoundChord({"ef060", "ef061", "ef073", "ef810"});
}

void PlayCrushCross(const D3DXVECTOR3& position, float scale, double delay) {
  LayCrushField(position, {1, scale / 10.0f, 1.5f, scale / 12.0f, true, delay});
}

void PlayCrushDiamond(const D3DXVECTOR3& position, float scale) {
  LayCrushField(position, {2, scale / 10.0f, 1.5f, scale / 10.0f, false, 0.0});
  PlaySoundChord({"ef073", "ef810", "ef803", "ef806"});
}

void PlayCrushWideDiamond(const D3DXVECTOR3& position, float scale) {
  LayCrushField(position, {3, scale / 12.0f, 2.0f, scale / 12.0f, false, 0.0});
  PlayEffectSound("ef077", 90);
  PlaySoundChord({"ef073", "ef810", "ef803", "ef806"});
}

}  // namespace efEffect
