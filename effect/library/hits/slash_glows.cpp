/*
 * Answers effect requests with glow flashes laid along a slash, or with smoke over a fountain. The
 * arms near the end unpack position, scale and, for the slashes, the angle in param1, then pass
 * them to the Spawn functions, which launch the parts and keep no hold on them. The plain slash
 * glows and the flame spiral share SpawnSlashGlowTrio and add their own sparks and sounds. Every
 * arm returns null, so the requester gets no effect back.
 */
#include "effect/library/hits/slash_glows.h"

#include <cmath>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/fire/fire.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/common/screen_facing_turn.h"
#include "effect/library/hits/skill_hit_fountain.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {
namespace {

// Equal to the delay of the trio's middle flash, so the sparks that burst from the centre go with
// that flash. Change the two together.
constexpr double kTrioBurstDelay = 0.025;

// The turn about the vertical that takes +z onto the camera's viewing direction on the ground.
D3DXMATRIX FlatViewTurn() {
  const D3DXVECTOR3 view = FlatViewDirection();
  D3DXMATRIX turn;
  // D3DXMatrixRotationY by t carries +z to (sin t, 0, cos t), which is why x comes first in atan2.
  // A view along +x gives a quarter turn.
  D3DXMatrixRotationY(&turn, std::atan2(view.x, view.z));
  return turn;
}

}  // namespace

void SpawnSlashGlowTrio(const D3DXVECTOR3& p, uint32_t core, float s, float a, uint32_t halo) {
  const D3DXMATRIX turn = FlatViewTurn();
  // The angle is measured from the vertical, hence sine for x and cosine for y. With a = 0.4 pi, b
  // is 0 and the line runs straight up: for s = 1 the flashes sit 0.6 below p, at p and 0.6 above
  // it.
  const double b = a - 0.4 * D3DX_PI;
  const D3DXVECTOR3 along(static_cast<float>(std::sin(b)), static_cast<float>(std::cos(b)), 0.0f);
  D3DXVECTOR3 v;
  D3DXVec3TransformNormal(&v, &along, &turn);
  const float k = 0.6f * s;
  SpawnGlowFlash(p - k * v, core, 1.1f * s, a, halo, 1.0f, true, 0.0);
  SpawnGlowFlash(p, core, 0.8f * s, a, halo, 1.0f, true, 0.025);
  SpawnGlowFlash(p + k * v, core, 0.6f * s, a, halo, 1.0f, true, 0.05);
}

void SpawnFlameSpiralSlash(const D3DXVECTOR3& p, float s, float a) {
  const D3DXMATRIX facing = ScreenFacingTurn();
  const float spin = std::cos(a) < 0.0f ? 1.0f : -1.0f;
  for (int i = 0; i < 40; ++i) {
    // f runs from 0 to 0.975, so the flames start between 0.1 and 0.5875 s and the arms stop just
    // short of radius 2 s and of the half turn. At i = 20 the delay is 0.35 s, the radius s and
    // the phase a quarter turn.
    const float f = static_cast<float>(i) / 40.0f;
    const double delay = 0.1 + 0.5 * f;
    const float radius = 2.0f * s * f;
    const float phase = spin * D3DX_PI * f;
    for (int j = 0; j < 4; ++j) {
      // The four arms stand a quarter turn apart, and the shared phase turns them together as the
      // radius grows.
      const float b = static_cast<float>(j) * D3DX_PI / 2.0f + phase;
      const D3DXVECTOR3 flat(std::sin(b), std::cos(b), 0.0f);
      D3DXVECTOR3 v;
      D3DXVec3TransformNormal(&v, &flat, &facing);
      SpawnFireSmoke(p + radius * v, 0xC8C85032, 0.3, 0.3f * s, false, -delay, 5.0f, 5);
    }
  }
  SpawnSlashGlowTrio(p, 0x8CC85032, s, a, 0xC8C85032);
  SpawnGlowSparkBurst(p, 0x8CC86432, 0.15f, 1.1f * s, 8, 0.6, kTrioBurstDelay);
  SpawnHitSparks(p, 0xF0C83232, 1.2f * s, 12, 0.5f, 0.8, kTrioBurstDelay);
  for (const char* sound : {"sb020", "sb023", "ef063", "ef064"}) PlayEffectSound(sound, 100);
}

void SpawnFountainSmoke(const D3DXVECTOR3& p, float s) {
  SpawnSkillHitFountain(p, s, 0.0);
  for (int i = 0; i < 2; ++i) {
    auto* smoke = new CSmoke(p + D3DXVECTOR3(0.0f, 0.125f * s, 0.0f), s, 0x50F0F0F0, nullptr, 0.012, 1.0f, 0.0f);
    smoke->elapsed = 0.2;
  }
}

namespace {

// The sparks colour is read only when with_sparks is set, so it has no effect in the first row of
// the table below.
struct slash_glow_colours_t {
  uint32_t core, halo, glow_sparks, sparks;
  bool with_sparks;
};

void SlashGlowHit(const SEffectRequest& request, const slash_glow_colours_t& c) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  SpawnSlashGlowTrio(p, c.core, s, request.param1.AsFloat(), c.halo);
  // with_sparks also strengthens the glow burst, from 0.8 s and 4 to 1.1 s and 8, besides adding
  // the hit sparks and the second sound.
  SpawnGlowSparkBurst(p, c.glow_sparks, 0.15f, (c.with_sparks ? 1.1f : 0.8f) * s, c.with_sparks ? 8 : 4, 0.6,
                      kTrioBurstDelay);
  if (c.with_sparks) SpawnHitSparks(p, c.sparks, 1.2f * s, 12, 0.5f, 0.8, kTrioBurstDelay);
  PlayEffectSound("sb020", 100);
  if (c.with_sparks) PlayEffectSound("sb023", 100);
}

// Row is an index into kRows, not an effect id. As a template argument it gives each row its own
// plain function for the arm table. Inserting a row in the middle shifts the colours of the arms
// after it.
template <int Row>
CEffect* SlashGlowArm(const SEffectRequest& request) {
  static constexpr slash_glow_colours_t kRows[] = {
      {0x8CDC4669, 0xC8DC4669, 0x8CC86432, 0xF0C83232, false},  // 175
      {0x8CDC4669, 0xC8DC4669, 0x8CC86432, 0xF0C83232, true},   // 176
      {0x8C32C832, 0xC832C832, 0x8C64FA14, 0xF0145014, true},   // 451
      {0x8C969632, 0xC8969632, 0x8CC86432, 0xF03C3C14, true},   // 452
      {0x8C6464C8, 0xC86464C8, 0x8C87CDEB, 0xF03232C8, true},   // 620
      {0x8CC85032, 0xC8C85032, 0x8CC86432, 0xF0C83232, true},   // 621
  };
  SlashGlowHit(request, kRows[Row]);
  return nullptr;
}

CEffect* FlameSpiralSlashArm(const SEffectRequest& request) {
  SpawnFlameSpiralSlash(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}

CEffect* FixedFountainSmokeArm(const SEffectRequest& request) {
  // The request's scale is ignored here; FountainSmokeArm is the form that follows it.
  SpawnFountainSmoke(request.position, 15.0f);
  return nullptr;
}

CEffect* FountainSmokeArm(const SEffectRequest& request) {
  SpawnFountainSmoke(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kSlashGlowArms[] = {
    {61, FixedFountainSmokeArm}, {175, SlashGlowArm<0>}, {176, SlashGlowArm<1>},
    {183, FountainSmokeArm},     {451, SlashGlowArm<2>}, {452, SlashGlowArm<3>},
    {620, SlashGlowArm<4>},      {621, SlashGlowArm<5>}, {622, FlameSpiralSlashArm},
};

}  // namespace

bool RegisterSlashGlowArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSlashGlowArms); }

}  // namespace efEffect
