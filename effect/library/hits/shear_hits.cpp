/*
 * Composes the cutting hit and the larger blast from waves, explosions, sparks and flashes. The
 * red and green hits share SpawnShearHitColoured, which creates the surrounding parts at once and
 * leaves the cut quads to a CShearHit. That effect plays its sounds when constructed and lays the
 * quads in its first update, which is also its last. SpawnShearBlast is separate and does its work
 * in one call, with a flag for the strong form. Request arms map ids to these functions.
 */
#include "effect/library/hits/shear_hits.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/fire/fire.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/library/thrusts/thrust3_strikes.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr uint32_t kShearRed = 0xC8C86432;
constexpr uint32_t kShearFireball = 0x8CC85032;

void PlayShearSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

void SpawnShearQuad(const D3DXVECTOR3& at, int layer, double lifetime, uint32_t colour, float left, float top,
                    float halfSize) {
  SBillboardDesc desc;
  const float size[2] = {0.0f, 0.0f};
  // Takes a quarter of the texture whose corner is (left, top): 0.5, 0.5 covers 0.5 to 1 on both
  // axes. The quad starts at zero size, and the track below opens it to halfSize.
  const float rect[4] = {left, top, left + 0.5f, top + 0.5f};
  SetBillboardDesc(&desc, at, size, colour, 0.0f, rect);
  CBillboard* quad = RegisterWithTexture(std::make_unique<CBillboard>(desc, layer, lifetime), "recite_0");
  if (quad == nullptr) return;
  SetSizeTrack(*quad, EaseSqrt, halfSize, halfSize);
  SetEnvelope(*quad, 0.0f, 0.7f);
  quad->depthTest = false;
}

void SpawnShearExplodes(const D3DXVECTOR3& p, float s, uint32_t fireball) {
  new CExplode(p, 0.3f * s, true, fireball, kEffectBaseGroup, false, 0.4, 0.3f * s, 0.0f);
  new CExplode(p, 0.5f * s, true, fireball, kEffectBaseGroup, false, 0.4, 0.3f * s, 0.3f * s);
}

// Only the fireball and spark burst colours vary. The ring wave and the cut quads keep their fixed
// colours, so the green hit shows them unchanged.
void SpawnShearHitColoured(const D3DXVECTOR3& p, float s, uint32_t fireball, uint32_t sparkBurst) {
  SpawnCylinderWaveNoZ(p, 0xFFC86432, 1.8f * s, 0x3C6464C8, 1.0f, 0.5);
  SpawnShearExplodes(p, s, fireball);
  SpawnRadialSparkBurst(p, 0, s);
  SpawnHitSparkBurst(p, sparkBurst, 0.3f, 1.2f * s, 1.0, 0.0);
  // The pointer is not kept because the effect registers itself on construction. It gets 0.2 of
  // the scale, which the large factors in its Update make up for.
  new CShearHit(p, 0.2f * s);
}

}  // namespace

CShearHit::CShearHit(const D3DXVECTOR3& positionIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn) {
  PlayShearSounds({"ef073", "ef060", "ef061", "ef704", "ef803"});
}

// Ignores the time step and finishes in one pass. For a hit of scale s the size is 0.2s, so the
// quads open to 1.5s, 2.4s and 2.4s and the glow gets 1.6s.
bool CShearHit::Update(double) {
  const float z = size;
  SpawnShearQuad(position, 5, 0.4, 0xA0C83232, 0.5f, 0.5f, 7.5f * z);
  SpawnShearQuad(position, 5, 0.28, 0xA0C83232, 0.0f, 0.5f, 12.0f * z);
  // Repeats the quarter of the first quad, larger and in pale white, one layer number higher.
  SpawnShearQuad(position, 6, 0.4, 0x3CFFFFFF, 0.5f, 0.5f, 12.0f * z);
  SpawnCriticalGlow(position, 0xFFC83232, 8.0f * z);
  return false;
}

void SpawnShearHit(const D3DXVECTOR3& position, float scale) {
  SpawnShearHitColoured(position, scale, kShearFireball, kShearRed);
}

void SpawnShearHitGreen(const D3DXVECTOR3& position, float scale) {
  SpawnShearHitColoured(position, scale, 0x8C32C832, 0xC832C832);
}

void SpawnShearBlast(const D3DXVECTOR3& p, float s, bool strong) {
  // The factor reaches the shine, the sparks around the point, the flash sizes and the explosions.
  // The first spark burst, the concentration lines, the ring trio and the distances of the flashes
  // stay the same in both forms.
  const float k = strong ? 1.2f : 1.0f;
  SpawnHitSparkBurst(p, kShearRed, 0.1f, 1.2f * s, 1.0, 0.0);
  // The first colour is written with six digits, so its alpha byte is zero, as in the second
  // colour.
  SpawnShineFlash(p, 0xC86432, 2.5f * s * k, 0x00C83232, 0.2, 0.0);
  SpawnHitSparksAround(p, 0xF0C83232, 1.5f * s * k, 16, 0.7f, 0.8, 0.0);
  new CConcentrate(&p, 0x786464C8, 5, 0.15, 0.005, 8.0f * s, 0.2f);
  if (strong) new CConcentrate(&p, 0x78C86432, 5, 0.15, 0.005, 8.0f * s, 0.2f);
  for (int i = 0; i < 20; ++i) {
    const float yaw = kFullTurn * DrawBelowOne();
    const float pitch = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 d = DirectionFromAngles(yaw, pitch);
    const float size = (0.2f + 0.2f * DrawBelowOne()) * s * k;
    // Flashes move outwards in random directions by index: number 0 sits on the point and number
    // 19 lies 0.475s away. The last argument falls in step, from 0 to -0.114.
    SpawnExplosionFlash(p + d * (static_cast<float>(i) * 0.025f * s), false, 0.7, size, -0.006 * i);
  }
  for (int i = 0; i < 3; ++i) {
    new CExplode(p, s * k, true, kShearFireball, kEffectBaseGroup, false, 0.7, 0.3f * s * k, 0.0f);
  }
  SpawnRingTrio(p, 2.0f * s, 0x64C83232, false);
  PlayShearSounds({"ef073", "ef060", "ef061", "ef704", "ef803", "ef703", "ef078c"});
}

namespace {

CEffect* ShearHitArm(const SEffectRequest& request) {
  SpawnShearHit(request.position, request.scale);
  return nullptr;
}

CEffect* ShearHitGreenArm(const SEffectRequest& request) {
  SpawnShearHitGreen(request.position, request.scale);
  return nullptr;
}

CEffect* ShearBlastArm(const SEffectRequest& request) {
  SpawnShearBlast(request.position, request.scale, false);
  return nullptr;
}

CEffect* StrongShearBlastArm(const SEffectRequest& request) {
  SpawnShearBlast(request.position, request.scale, true);
  return nullptr;
}

// Ids 187 and 277 share one arm, so a change to ShearBlastArm affects both.
constexpr library_arm_t kShearHitArms[] = {
    {186, ShearHitArm}, {187, ShearBlastArm}, {277, ShearBlastArm}, {386, StrongShearBlastArm}, {465, ShearHitGreenArm},
};

}  // namespace

bool RegisterShearHitArms(CEffectArmTable& arms) { return RegisterArmList(arms, kShearHitArms); }

}  // namespace efEffect
