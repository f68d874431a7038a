/*
 * Runs a tornado model, its lightning and its falling stones from a single clock. The constructor
 * loads and places the model, takes the effect camera and measures the scaled box; Update then
 * compares the clock with fixed marks to set the model's opacity and to call Strike and DropStone.
 * Strike depends on the radius and height measured at construction. The destructor hands back the
 * camera and the model.
 */
#include "effect/library/large_spells/tempest.h"

#include <cmath>
#include <memory>

#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/large_spells/catastrophe.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/large_spells/effect_camera_user.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/period_count.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/lightning/lightning_volt.h"
#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "vlib/math/ease_functions.h"

namespace efEffect {
namespace {

constexpr int kTornadoModelKind = 26;
constexpr double kTempestWait = 0.8;
constexpr double kTempestEnd = 7.0;

}  // namespace

CTempest::CTempest(const D3DXVECTOR3& positionIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn) {
  LoadEffectFieldMap(&stage, "eftest_tornad", kTornadoModelKind, false);
  // Taken before the early return below, so the destructor's give-back has a matching take even
  // when the model failed to load.
  TakeEffectCamera();
  if (stage.alphaFirst != 0.0f || stage.alphaSecond != 0.0f) stage.SetAlpha(0.0f);
  if (stage.map == nullptr || stage.map->model == nullptr) return;
  D3DXMATRIX scaling, translation;
  D3DXMatrixScaling(&scaling, size, size, size);
  D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
  // Row-vector order: the model is scaled about its own origin and then moved. Swapped, the size
  // would scale the position as well.
  stage.map->model->SetTransform(scaling * translation);
  stage.map->model->SetAnimation(0, 0.0);
  const D3DXVECTOR3 extent = stage.boundsMax - stage.boundsMin;
  // Half the diagonal of the box's footprint: an extent of 6 by 8 at size 2 gives 0.5 * 2 * 10 =
  // 10.
  radius = 0.5f * size * std::sqrt(extent.x * extent.x + extent.z * extent.z);
  height = size * extent.y;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXPlaneFromPointNormal(&ground, &position, &up);
  PlayEffectSound("ef077b", 100);
}

CTempest::~CTempest() {
  GiveBackEffectCamera();
  stage.Release();
}

void CTempest::Band(float top, float bottom) {
  stage.easing = EaseLinear;
  stage.SetAlphaGradient(top, bottom);
}

bool CTempest::Update(double dt) {
  const double t = elapsed;
  if (stage.map == nullptr || stage.map->model == nullptr || t >= kTempestEnd) return false;
  if (t < kTempestWait) return true;
  if (CrossesMark(t, dt, 0.8)) {
    PlayEffectSound("ef117b", 100);
    PlayEffectSound("ef940b", 100);
  }
  if (CrossesMark(t, dt, 3.1333333333333337) || CrossesMark(t, dt, 5.4666666666666668)) {
    PlayEffectSound("ef077b", 100);
  }
  if (CrossesMark(t, dt, 4.2999999999999998)) PlayEffectSound("ef940b", 100);
  // Time since the wait ended. The marks below on w lie 0.8 s later on t.
  const double w = t - kTempestWait;
  if (w < 2.0) {
    // The two ends stay 2 apart, so they pass through the 0 to 1 range in turn: the first reaches
    // 1 at w = 0.67, the second leaves 0 at w = 1.33 and reaches 1 at w = 2, where uniform full
    // opacity takes over.
    Band(static_cast<float>(1.5 * w), static_cast<float>(1.5 * w - 2.0));
  } else if (w >= 5.0) {
    // At w = 5 this gives 3 and 1, so it carries on from full opacity without a jump.
    Band(static_cast<float>(1.5 * (7.0 - w)), static_cast<float>(1.5 * (7.0 - w) - 2.0));
  } else {
    stage.easing = nullptr;
    stage.SetAlpha(1.0f);
  }
  if (CrossesMark(w, dt, 0.70000000000000007)) std::make_unique<CFieldFade>(1.0, 0.0f, 0.0).release();
  if (w >= 1.4) {
    // Strikes run from 2.2 to 5.7 s on t, five a second; stones stop earlier, at 4.3 s, and come
    // ten a second.
    if (w < 4.8999999999999995) {
      for (int n = PeriodsCrossed(w, dt, 0.2); n > 0; --n) Strike();
    }
    if (w < 3.5) {
      for (int n = PeriodsCrossed(t, dt, 0.1); n > 0; --n) DropStone();
    }
  }
  return true;
}

void CTempest::Strike() {
  const float theta = DrawBelowOne() * kFullTurn;
  // Interpolates from 0.7 down to 0.1 of the radius, which keeps bolts off both the axis and the
  // outer wall. A draw of 0.5 gives 0.4.
  const float r = 0.7f * radius + DrawAmount() * (0.1f * radius - 0.7f * radius);
  const D3DXVECTOR3 foot = position + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
  const D3DXVECTOR3 top = foot + D3DXVECTOR3(0.0f, height, 0.0f);
  const D3DXVECTOR3 middle = foot + D3DXVECTOR3(0.0f, height / 2.0f, 0.0f);
  // Two volts along the same three points, the thinner one inside the wider.
  for (const float width : {1.0f, 0.5f}) {
    std::make_unique<CLightningVolt>(top, middle, foot, width, 0.0f, 0, 0.7).release();
  }
}

void CTempest::DropStone() {
  const double life = (0.8 + 0.39999999999999991 * RandomUnit()) * 3.0;
  const float a = 0.299999952f * DrawAmount() + 0.6f;
  const float b = (0.7f * DrawAmount() + 0.7f) * a;
  const float h = 40.0f * b;
  const float theta = DrawBelowOne() * kFullTurn;
  const float ring = 80.0f - 32.0f * DrawAmount();
  // The square root evens out the spread over the disc's area; a plain draw would crowd the
  // centre. With a ring of 80, a draw of 0.25 lands at 40.
  const float distance = ring * std::sqrt(DrawAmount());
  const D3DXVECTOR3 landing = position + D3DXVECTOR3(distance * std::cos(theta), -h, distance * std::sin(theta));
  // The landing point lies h below the centre, and h is added back here, so h + 120 measured from
  // it comes to 120 above the centre whatever the stone's size.
  DropSpaceStone(landing, a, b, h + 120.0f, life);
}

}  // namespace efEffect
