/*
 * Starts two related sword techniques and runs the fire spiral of one of them. Both spawners make
 * rings, a rotating attack and timed sounds at once; SpawnSwordSkill05 adds the spiral controller
 * and delayed waves, SpawnThunderSword a thunder ball and arcs. The controller places its puffs
 * from their running count, so frame length does not alter the shape.
 */
#include "effect/library/character_skills/sword_skill_05.h"

#include <cmath>
#include <initializer_list>

#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/fire/fire.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/common/tick_count.h"
#include "effect/lightning/lightning_run.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/model/effect_model.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

void PlaySwordSounds(std::initializer_list<const char*> names, double delay = 0.0) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

D3DXVECTOR3 DrawArcDirection() {
  const float yaw = kFullTurn * DrawBelowOne();
  const float pitch = kFullTurn * DrawBelowOne();
  return DirectionFromAngles(yaw, pitch);
}

void SpawnThunderArc(const D3DXVECTOR3& p, float s) {
  const D3DXVECTOR3 end = p + 2.0f * s * DrawArcDirection();
  const D3DXVECTOR3 bend = DrawArcDirection();
  const float k = velkor::draw_uniform_real({s / 4.0f, s / 3.0f});
  // The middle is pushed s / 4 to s / 3 off the midpoint in a random direction, which bows the
  // arc: 1.5 to 2 at s = 6.
  const D3DXVECTOR3 middle = (p + end) / 2.0f + k * bend;
  const float width = (0.03f * DrawAmount() + 0.03f) * s;
  const float amplitude = (0.1f * DrawAmount() + 0.1f) * s;
  const double life = 0.15 * DrawAmount() + 0.2;
  auto* arc = new CLightningRun("thunder_00", p, middle, end, width, amplitude, 20, life, 0.4f);
  arc->depthTest = false;
  // Negative elapsed time holds the arc back by up to 0.8 s, so the arcs do not all strike
  // together.
  arc->elapsed = -0.8 * RandomUnit();
}

}  // namespace

CSwordSkill05::CSwordSkill05(const D3DXVECTOR3& positionIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      puff_size(0.2f * scaleIn) {}

bool CSwordSkill05::Update(double dt) {
  // Two turns give 0.005 s, thus 200 pairs over a lifetime of 1 s.
  const double period = 0.01 / turns;
  const uint64_t puffs = TickCount(elapsed, dt, period);
  for (uint64_t i = 0; i < puffs; ++i) {
    // The puff count gives the place on the spiral: puff 100 has f = 0.5, a radius of 0.75 * scale
    // and one full turn done.
    const double f = puff_count * period / lifetime;
    const float r = static_cast<float>((0.5 * f + 0.5) * scale);
    const double theta = turns * 2.0 * D3DX_PI * f;
    const D3DXVECTOR3 arm(r * static_cast<float>(std::sin(theta)), 0.0f, r * static_cast<float>(std::cos(theta)));
    SpawnFireSmoke(position + arm, 0xC8C85032, 0.5, puff_size, false, 0.0, 5.0f, 5);
    SpawnFireSmoke(position - arm, 0xC8C85032, 0.5, puff_size, false, 0.0, 5.0f, 5);
    // Counted after use, so the first pair starts at f = 0, half the scale out.
    ++puff_count;
  }
  return elapsed < lifetime;
}

void SpawnSwordSkill05(const D3DXVECTOR3& p, float s) {
  SpawnRingTrio(p, 2.0f * s, 0x64C86432, true);
  new CRotateAttack(p, 0xC8C83232, 0xC8C84132, 0xC8C83232, 1.3, s / 3.0f, s);
  new CSwordSkill05(p, s);
  for (int i = 0; i < 6; ++i) {
    CEffectModel* wave = SpawnCylinderWave(p, 0x64969632, 4.0f * s, 0x64C83232, 1.0f, 0.5);
    // The waves wait 0, 0.2 and so on up to 1 s; a null one is passed over.
    if (wave != nullptr) wave->elapsed = -0.2 * i;
  }
  PlaySwordSounds({"ef060", "ef073", "ef704", "ef810"});
  PlaySwordSounds({"ef810"}, 0.3);
  PlaySwordSounds({"ef810"}, 0.6);
  PlaySwordSounds({"ef933", "ef063", "ef064", "ef072"});
}

void SpawnThunderSword(const D3DXVECTOR3& p, float s) {
  SpawnRingTrio(p, 2.0f * s, 0x646464C8, true);
  new CRotateAttack(p, 0xC83232C8, 0xC83241C8, 0xC83232C8, 1.3, s / 3.0f, s);
  CThunderBall::Create(p, 0.9f * s, 0.7f, true, 1.5);
  for (int i = 0; i < 30; ++i) SpawnThunderArc(p, s);
  PlaySwordSounds({"ef060", "ef073", "ef704", "ef810"});
  PlaySwordSounds({"ef810"}, 0.3);
  PlaySwordSounds({"ef810"}, 0.6);
  PlaySwordSounds({"ef933", "ef153", "ef930b"});
}

}  // namespace efEffect
