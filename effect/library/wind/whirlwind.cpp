/*
 * Builds a whirlwind in one call from flat quads placed in pairs. At each step one quad sits
 * higher up the axis and its twin equally far down from the top, both with the same size, orbit
 * and lifetime, so the column is two cones crossing at mid height. Each quad then orbits, spins,
 * resizes and fades by its own tracks.
 */
#include "effect/library/wind/whirlwind.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard_track.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kWhirlwindLayer = 5;
constexpr int kWhirlwindHeights = 60;
constexpr float kWhirlwindPi = 3.14159265f;

void PlayWhirlwindSounds(double delay) {
  for (const char* name : {"ef073", "ef810", "ef098"}) PlayEffectSound(name, 100, delay);
}

// The height grows with the scale on top of a fixed 3.3: a scale of 2 gives a column 5.5 tall.
CEffect* WhirlwindArm(const SEffectRequest& request) {
  const float s = request.scale;
  PlayWhirlwind(request.position, s, 1.1f * s + 3.3f, 0.0);
  PlayWhirlwindSounds(0.0);
  return nullptr;
}

constexpr library_arm_t kWhirlwindArms[] = {{35, WhirlwindArm}};

}  // namespace

bool SpawnWindQuad(const D3DXVECTOR3& centre, float width, float endSize, float orbit, float startAzimuth,
                   double lifetime, double delay) {
  const float rot = DrawAmount() * kFullTurn;
  const float mirrorU = (velkor::random_u32() & 1u) == 0 ? 1.0f : 0.0f;
  const float mirrorV = (velkor::random_u32() & 1u) == 0 ? 1.0f : 0.0f;
  SBillboardDesc desc = WholeTextureDesc(centre, width, width, 0x50C86432, rot);
  // A random bit of 0 gives the plain range 0 to 1 on that axis; a bit of 1 gives 1 to 0, which
  // mirrors it.
  const float window[4] = {1.0f - mirrorU, 1.0f - mirrorV, mirrorU, mirrorV};
  for (int i = 0; i < 4; ++i) desc.uv[i] = window[i];
  CPrimitive* quad = RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kWhirlwindLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime), "wind_00");
  if (quad == nullptr) return false;
  quad->color = 0x00C86432;
  // Four orbits a second: a lifetime of 1.25 s gives 10 pi, five orbits. The quad's own spin below
  // is slower, one turn a second.
  const auto turns = static_cast<float>(8.0 * kWhirlwindPi * lifetime);
  quad->positionTrack = {OrbitTrack, EaseLinear, {startAzimuth, 0.0f, orbit}, {startAzimuth + turns, 0.0f, orbit}};
  SetSizeTrack(*quad, EaseSquare, endSize, endSize);
  quad->rotationTrack = {MotionLerp1, EaseLinear, {rot + static_cast<float>(kFullTurn * lifetime)}, {}};
  SetEnvelope(*quad, 0.2f, 0.8f);
  DelayParticle(*quad, delay);
  return true;
}

void PlayWhirlwind(const D3DXVECTOR3& position, float width, float height, double delay) {
  for (int i = 0; i < kWhirlwindHeights; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(kWhirlwindHeights);
    // Size grows with f from 0, while the orbit radius b is widest half way. With a width of 2, f
    // = 0.5 and a draw of 0, r is 1.1 and b is 0.4.
    const float r = (1.1f + DrawAmount() * 0.299999952f) * width * f;
    const float b = std::sin(kWhirlwindPi * f) * width / 5.0f;
    const float a0 = 4.0f * kWhirlwindPi * f;
    const double lifetime = 1.2 + DrawAmount() * 0.299999952f;
    // Results are ignored, so a quad that is not taken leaves a gap and the rest of the column is
    // still built.
    SpawnWindQuad(position + D3DXVECTOR3(0.0f, f * height, 0.0f), r, r, b, a0, lifetime, delay);
    SpawnWindQuad(position + D3DXVECTOR3(0.0f, (1.0f - f) * height, 0.0f), r, r, b, a0, lifetime, delay);
  }
  PlayWhirlwindSounds(delay);
}

bool RegisterWhirlwindArms(CEffectArmTable& arms) { return RegisterArmList(arms, kWhirlwindArms); }

}  // namespace efEffect
