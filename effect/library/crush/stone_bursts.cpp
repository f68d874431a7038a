/*
 * Makes flying debris and explosion pictures from billboards, and moves a field map as a flying
 * stone. The two spawn functions build each billboard, register it with its texture, and only then
 * set its motion, fading and delay on the pointer they get back. A billboard that is refused is
 * skipped and the rest still appear. CCatasStone registers itself on construction, and each update
 * then derives its position and yaw afresh from the elapsed time.
 */
#include "effect/library/crush/stone_bursts.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/held_sheet.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/random_direction.h"
#include "effect/motion.h"
#include "model/instance/model.h"
#include "model/field/field_map.h"

namespace efEffect {
namespace {

constexpr int kStoneFieldMapKind = 20;

}  // namespace

bool SpawnParticleSpray(const char* texture, const D3DXVECTOR3& centre, float radius, float rise, float size,
                        uint32_t colour, int layer, int count, bool depthTest, double delay) {
  const uint32_t alphaByte = colour >> 24;
  const uint32_t rgb = colour & 0x00FFFFFFu;
  for (int i = 0; i < count; ++i) {
    const D3DXVECTOR3 direction = DrawPitchFirstDirection();
    // An amount of 0 puts the particle at the full radius and 1 at a fifth of it, so the very
    // centre stays free.
    const float r = radius * (1.0f - 0.8f * DrawAmount());
    const D3DXVECTOR3 offset = direction * r;
    const float half = size * (0.3f + 1.2f * DrawAmount());
    const float rotation = kFullTurn * DrawAmount();
    const float scaled = static_cast<float>(alphaByte) * (0.7f + 0.6f * DrawAmount());
    // The random factor can push the alpha past a byte: 255 x 1.3 is about 331. Without the cap,
    // 300 << 24 would lose its top bit and leave an alpha of 44, a nearly invisible particle.
    const uint32_t alpha = std::min<uint32_t>(255u, static_cast<uint32_t>(scaled));
    const double lifetime = 0.8 + 0.4 * RandomUnit();
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(centre + offset, half, half, (alpha << 24) | rgb, rotation),
                                             layer, lifetime);
    CBillboard* particle = RegisterWithTexture(std::move(made), texture);
    if (particle == nullptr) continue;
    const float k = 1.0f + DrawAmount();
    const float kUp = 1.0f + DrawBelowOne();
    // The sideways part follows the particle's own offset, so it moves away from the centre. With
    // offset (1, 0, 0), k = 1.5, rise = 2 and kUp = 1.5, the two vectors are (1.5, 3, 0) and (0,
    // -4, 0).
    particle->positionTrack = {MotionBallistic3, EaseLinear,
                               {offset.x * k, offset.y + rise * kUp, offset.z * k}, {0.0f, -2.0f * rise, 0.0f}};
    SetEnvelope(*particle, 0.0f, 0.7f);
    particle->depthTest = depthTest;
    DelayParticle(*particle, delay);
  }
  return true;
}

bool SpawnExplosionFlash(const D3DXVECTOR3& position, bool depthTest, double lifetime, float halfSize,
                         double startElapsed) {
  struct layer_fade_t {
    int layer;
    float fadeIn;
    float fadeOutFrom;
  };
  // The copy on layer 2 fades in over the first fifth and out from 0.7 of its life. The one on
  // layer 5 is there at once and fades from the middle on.
  constexpr layer_fade_t kPictures[] = {{2, 0.2f, 0.7f}, {5, 0.0f, 0.5f}};
  for (const layer_fade_t& picture : kPictures) {
    auto made = std::make_unique<CBBSprite>(WholeTextureDesc(position, halfSize, halfSize, 0xA0FFFFFF, 0.0f),
                                            picture.layer, lifetime);
    // The sheet is set while `made` still owns the billboard, since the pointer is empty after the
    // move below.
    made->sheet = HoldLastSheet(lifetime, 4, 4, 16, 0, EaseLinear);
    CBBSprite* flash = RegisterWithTexture(std::move(made), "explo_16");
    if (flash == nullptr) continue;
    SetEnvelope(*flash, picture.fadeIn, picture.fadeOutFrom);
    flash->depthTest = depthTest;
    flash->elapsed = startElapsed;
  }
  return true;
}

// yaw is initialised from start_yaw, which works because the class declares start_yaw first.
// Members are initialised in declaration order, so swapping the two would read an unset value.
CCatasStone::CCatasStone(const char* fieldMapName, const D3DXVECTOR3& scaleIn, const D3DXVECTOR3& positionIn,
                         float dropIn, float spinIn, double lifetimeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      lifetime(lifetimeIn),
      start(positionIn),
      position(positionIn),
      scale(scaleIn),
      drop(dropIn),
      start_yaw(kFullTurn * DrawAmount()),
      yaw(start_yaw),
      spin(spinIn) {
  // Registration comes before loading, so a stone whose map fails to load is still in the list and
  // is ended by its first Update.
  Register(kRegisterInsert);
  if (LoadEffectFieldMap(&stage, fieldMapName, kStoneFieldMapKind, false)) {
    const D3DXVECTOR3 hidden(0.0f, 0.0f, 0.0f);
    Place(hidden, nullptr);
  }
}

CCatasStone::~CCatasStone() { stage.Release(); }

bool CCatasStone::Update(double) {
  if (stage.map == nullptr) return false;
  const float t = static_cast<float>(elapsed / lifetime);
  if (t >= 1.0f) return false;
  // The height changes with the square of t and the yaw linearly. With drop = 10, the stone is 2.5
  // higher at t = 0.5, and a negative drop makes it fall.
  position = D3DXVECTOR3(start.x, start.y + t * t * drop, start.z);
  yaw = start_yaw + t * spin;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION turn;
  D3DXQuaternionRotationAxis(&turn, &up, yaw);
  Place(scale, &turn);
  return true;
}

// Uses the member `position`, so that must be set before the call. A null turn means no rotation.
// A stage can have a map without a model, and nothing is moved then.
void CCatasStone::Place(const D3DXVECTOR3& scaling, const D3DXQUATERNION* turn) {
  if (stage.map == nullptr || stage.map->model == nullptr) return;
  D3DXMATRIX world;
  D3DXMatrixTransformation(&world, nullptr, nullptr, &scaling, nullptr, turn, &position);
  stage.map->model->SetTransform(world);
}

}  // namespace efEffect
