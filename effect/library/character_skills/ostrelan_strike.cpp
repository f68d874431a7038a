/*
 * Drops a field map onto a point and works out its pose afresh from the elapsed time at each
 * update, so no motion is carried from step to step. The constructor loads the map and the
 * destructor releases it; Update moves it through fall, squash and fade and calls Impact once on
 * landing. The wave and smoke functions are free functions because the light column burst raises
 * the same ground effects.
 */
#include "effect/library/character_skills/ostrelan_strike.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/model/effect_model.h"
#include "model/field/field_map.h"
#include "model/instance/model.h"

namespace efEffect {
namespace {

constexpr int kStrikeFieldMapKind = 20;

}  // namespace

COstrelanStrike::COstrelanStrike(const D3DXVECTOR3& positionIn, float scale, float facing, const char* fieldMapName)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppendOnOverlay),
      base_scale(scale / 7.0f),
      size(scale),
      position(positionIn),
      yaw(facing + D3DX_PI) {
  // Its own update mask, even when made by an effect whose children share another.
  updateMask = kEffectBaseGroup;
  if (LoadEffectFieldMap(&stage, fieldMapName, kStrikeFieldMapKind, false)) {
    // A scale of zero keeps the object out of sight until the first Update gives it its real size.
    Place(D3DXVECTOR3(0.0f, 0.0f, 0.0f), position + D3DXVECTOR3(0.0f, drop_height, 0.0f), yaw);
  }
  PlayEffectSound("ef70z", 100);
}

COstrelanStrike::~COstrelanStrike() { stage.Release(); }

// Does nothing without a loaded model. The null arguments leave the scaling axes and both centres
// at their defaults, so the object is scaled and turned about its own origin, then moved.
void COstrelanStrike::Place(const D3DXVECTOR3& scaling, const D3DXVECTOR3& at, float turn) {
  if (stage.map == nullptr || stage.map->model == nullptr) return;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION rotation;
  D3DXQuaternionRotationAxis(&rotation, &up, turn);
  D3DXMATRIX world;
  D3DXMatrixTransformation(&world, nullptr, nullptr, &scaling, nullptr, &rotation, &at);
  stage.map->model->SetTransform(world);
}

void COstrelanStrike::Impact(const D3DXVECTOR3& at) {
  SpawnStrikeSmokes(at + D3DXVECTOR3(0.0f, 0.175f * size, 0.0f), 0.7f * size, 0xA0F0F0F0, 0.015, 0.4);
  SpawnStrikeWaves(at, 2.0f * size);
  for (const char* sound : {"ef060", "ef061", "ef803"}) PlayEffectSound(sound, 100);
}

void SpawnStrikeWaves(const D3DXVECTOR3& position, float finalScale) {
  for (const double delay : {0.0, 0.07}) {
    CEffectModel* wave = SpawnCylinderWave(position, 0x506464C8, finalScale, 0x64C85032, 1.0f, 0.7);
    // The second wave starts with its clock at -0.07 and so follows the first.
    if (wave != nullptr) wave->elapsed = -delay;
  }
}

void SpawnStrikeSmokes(const D3DXVECTOR3& position, float scale, uint32_t colour, double emitInterval,
                       double startElapsed) {
  for (int i = 0; i < 2; ++i) {
    auto* smoke = std::make_unique<CSmoke>(position, scale, colour, nullptr, emitInterval, 1.0f, 0.0f).release();
    smoke->elapsed = startElapsed;
  }
}

bool COstrelanStrike::Update(double dt) {
  const double e = elapsed;
  if (stage.map == nullptr || e >= fall_time + hold_time + fade_time) return false;
  // Capped at 1, so after landing the object stays at the impact point with its full spin. At 0.25
  // s t is 0.5 and the object hangs 12.5 units up; the fall has constant speed.
  const float t = static_cast<float>(std::min(1.0, e / fall_time));
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, (1.0f - t) * drop_height, 0.0f);
  const float b = base_scale;
  D3DXVECTOR3 scaling(b, b, b);
  if (e >= fall_time && e < fall_time + hold_time) {
    // Half a sine wave, 0 at both ends, so the squash joins the fall and the fade without a jump.
    // Midway k is 1: twice as wide and half as high.
    const float k = static_cast<float>(std::sin((e - fall_time) / hold_time * 3.141592741));
    scaling = D3DXVECTOR3(b * (1.0f + k), b * (1.0f - k / 2.0f), b * (1.0f + k));
  }
  Place(scaling, at, yaw + t * spin);
  if (e >= fall_time + hold_time) {
    stage.SetAlpha(static_cast<float>(1.0 - (e - fall_time - hold_time) / fade_time));
  }
  // True only in the step that crosses the landing time. t is 1 by then, so `at` is the impact
  // point itself.
  if (e >= fall_time && e - dt < fall_time) Impact(at);
  return true;
}

}  // namespace efEffect
