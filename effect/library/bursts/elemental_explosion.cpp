/*
 * Builds explosions tinted by element and the blasts that surround a hit with sparks, smoke and
 * rings. A CExplosion is a controller: its first update raises the dome, ground ring, columns,
 * optional flash and sounds, and its updates up to 0.75 s emit wisps. What it spawns are separate
 * effects with their own lifetimes, so they play on after the controller has ended. The free
 * functions add smoke, sparks and the complete fire explosion, and the arms combine these by
 * request id.
 */
#include "effect/library/bursts/elemental_explosion.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/fire/fire.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kBlastLayer = 5;
constexpr double kExplosionEnd = 0.75;
constexpr double kWispPeriod = 0.1;
// Twice the controller's 0.75 s, so shells, ring and columns are still showing when the wisps stop
// being emitted.
constexpr double kShellLife = 1.5;
const D3DXVECTOR3 kBlastUp(0.0f, 1.0f, 0.0f);

// Caps brightness at 1, scales it to `full` and puts the result in the top byte: 0.5 with 255
// gives 127, or 0x7F000000. Brightness must not be negative, since the cast to unsigned would then
// be undefined; the caller checks flash > 0 first.
uint32_t ExplosionAlpha(float brightness, float full) {
  return static_cast<uint32_t>(std::min(brightness, 1.0f) * full) << 24;
}

// A listed model, or none (deleted) when its mesh cannot be built.
CEffectModel* BuiltModel(std::unique_ptr<CEffectModel> model, bool built, const char* texture) {
  if (!built) return nullptr;
  LoadEffectTexture(&model->texture, texture);
  // The unique_ptr lets go here, so the caller gets a plain pointer for setting tracks and must
  // not delete it.
  return model.release();
}

}  // namespace

// The values are positional: dome3, base, column, dome6, smoke. Alpha belongs to the role and not
// to the element: 0x64, 0xC8, 0xFA, 0x7D and 0x64 in all five sets.
explosion_colors_t ExplosionColors(int element) {
  switch (element) {
    case 1: return {0x64643296, 0xC8C86432, 0xFAC85032, 0x7DC83232, 0x64C89664};
    case 4: return {0x64969632, 0xC8FFD700, 0xFAC86432, 0x7D3C3C14, 0x64502814};
    case 5: return {0x64643296, 0xC8C86496, 0xFAFFE6B4, 0x7D28143C, 0x64502814};
    case 7: return {0x646464C8, 0xC887CDEB, 0xFA5FBEFF, 0x7D3232C8, 0x6428143C};
    default: return {0x6464F064, 0xC864FA14, 0xFA32C832, 0x7D3C3C14, 0x64145014};
  }
}

// Stores the settings and builds nothing yet. Size, element, flash and sound are read in Update,
// so changes made before the first update still take effect.
CExplosion::CExplosion(const D3DXVECTOR3& centreIn, bool soundOn, float flashIn, int elementIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      size(sizeIn),
      sound_on(soundOn),
      flash(flashIn),
      element(elementIn) {}

// The colours are looked up on each call because the wisps need them long after the opening pieces
// are built. Returning false at 0.75 s ends the controller.
bool CExplosion::Update(double dt) {
  const explosion_colors_t colors = ExplosionColors(element);
  if (!started) {
    started = true;
    RaiseDome(colors);
    CPrimitive* ring = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(centre, 0.0f, 0.0f, colors.base, 0.0f), kBlastLayer, false,
                                     kBlastUp, kShellLife),
        "circle_18");
    if (ring != nullptr) {
      // The ring starts with no size and opens to 1.6 times the explosion size, lying flat because
      // its normal points up.
      SetSizeTrack(*ring, EaseSqrt, 1.6f * size, 1.6f * size);
      SetEnvelope(*ring, 0.0f, 0.7f);
    }
    RaiseColumns(colors);
    if (flash > 0.0f) {
      // The flash takes its hue from the base colour and its alpha from the flash strength:
      // element 1 at flash 0.5 turns 0xC8C86432 into 0x7FC86432.
      const uint32_t rgb = colors.base & 0x00FFFFFFu;
      SpawnBillboard("circle_11", centre, 1.0499999999999998, 1.6500001f * size, ExplosionAlpha(flash, 255.0f) | rgb,
                     kBlastLayer);
      // The wave's second colour is the same blue for any element, at alpha 60 when the flash is
      // at full strength.
      SpawnCylinderWaveNoZ(centre, ExplosionAlpha(flash, 255.0f) | rgb, 3.3000002f * size, ExplosionAlpha(flash, 60.0f) | 0x6464C8,
                           1.0f, 0.89999999999999991);
    }
    if (sound_on) {
      for (const char* name : {"ef929b", "ef078b", "ef079"}) PlayEffectSound(name, 100);
    }
  }
  // Wisps are counted by elapsed time and not by frames, so a long update can emit several pairs.
  // They come before the end test, so the closing update can still emit.
  const uint64_t wisps = TickCount(elapsed, dt, kWispPeriod);
  for (uint64_t i = 0; i < wisps; ++i) SpawnWisps(colors);
  return elapsed < kExplosionEnd;
}

// Six copies of one dome mesh lie over each other and differ in shade, layer and scroll speed. The
// first two are black, sit on layer 2 and scroll the opposite way to the coloured four. The three
// arrays are read with the same index and must stay in step.
void CExplosion::RaiseDome(const explosion_colors_t& colors) {
  const int layers[6] = {2, 2, 5, 5, 5, 5};
  const uint32_t shades[6] = {0x7D000000, 0x64000000, colors.dome3, colors.base, colors.column, colors.dome6};
  const float speeds[6] = {-0.4f, -0.8f, 1.0f, 1.2f, 1.4f, 1.6f};
  for (int i = 0; i < 6; ++i) {
    SEffectModelDesc desc;
    desc.position = centre;
    desc.scale = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    desc.colourA = shades[i];
    desc.colourB = shades[i];
    desc.window[3] = 3.0f;
    auto made = std::make_unique<CEffectModel>(desc, layers[i], kShellLife);
    // The last argument is 0.6 pi, or 108 degrees, which leaves the sphere open as a dome.
    const bool built = made->model.CreateSphere(16, 16, 0.0f, 1.8849558f);
    CEffectModel* shell = BuiltModel(std::move(made), built, "effect06");
    // A shell without a mesh is skipped and the others are still raised.
    if (shell == nullptr) continue;
    // The shell grows from the zero scale set in the description to `size` on all three axes.
    shell->scaleTrack = {MotionLerp3, EaseSqrt, {size, size, size}, {}};
    // The first and third rates are equal, as are the second and fourth, so the texture window
    // slides without stretching.
    shell->windowTrack = {MotionRate4, EaseLinear, {0.1f, speeds[i], 0.1f, speeds[i]}, {}};
    shell->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.6f}};
    // One of the two colours loses its alpha but keeps its hue, so the shell fades out across its
    // surface. The columns do the same with colourA.
    shell->start.colourB &= 0x00FFFFFFu;
  }
}

// Three cylinders at random starting angles open from zero width to `size` while sinking to half
// their height.
void CExplosion::RaiseColumns(const explosion_colors_t& colors) {
  const uint32_t shade = (colors.column & 0x00FFFFFFu) | 0x78000000u;
  for (int j = 0; j < 3; ++j) {
    const float a = kFullTurn * DrawAmount();
    // Heights step down with j: 1.0, 0.8 and 0.6 of the size.
    const float h = size * static_cast<float>(5 - j) / 5.0f;
    SEffectModelDesc desc;
    desc.position = centre;
    desc.scale = D3DXVECTOR3(0.0f, h, 0.0f);
    desc.angle = a;
    desc.colourA = shade;
    desc.colourB = shade;
    desc.window[2] = 4.0f;
    auto made = std::make_unique<CEffectModel>(desc, kBlastLayer, kShellLife);
    const bool built = made->model.CreateCylinder(12, 1.3f + static_cast<float>(j) / 15.0f, 1.0f);
    CEffectModel* column = BuiltModel(std::move(made), built, "effect09");
    if (column == nullptr) continue;
    column->scaleTrack = {MotionLerp3, EaseSqrt, {size, h / 2.0f, size}, {}};
    // 0.31415927 is 18 degrees, so the columns turn by -18, 0 and +18 degrees over their life and
    // drift apart.
    column->angleTrack = {MotionLerp1, EaseLinear, {a + static_cast<float>(j - 1) * 0.31415927f}, {}};
    column->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.6f}};
    column->start.colourA &= 0x00FFFFFFu;
  }
}

// Emits two wisps that share one lifetime and one size draw: a bright one on the blast layer and a
// smoke-coloured one, 1.2 times as large, on layer 2. A draw of 0.5 makes v 1.575 times the size.
void CExplosion::SpawnWisps(const explosion_colors_t& colors) {
  const double life = RandomUnit() * 0.40000000000000013 + 1.4;
  const float v = (DrawAmount() * 0.30000007f + 0.9f) * 1.5f * size;
  // The mask clears the alpha byte first, so adding 0x64000000 sets it without carrying into other
  // bits.
  SpawnWindParticle(centre, (colors.column & 0x00FFFFFFu) + 0x64000000u, life, 0.2f * v, v, kBlastLayer);
  SpawnWindParticle(centre, colors.smoke, life, 0.2f * v, 1.2f * v, 2);
}

void SpawnExplosionSmoke(const D3DXVECTOR3& point, float sizeFactor, double lifetime, double timing) {
  for (int i = 0; i < 20; ++i) {
    const float k = velkor::draw_uniform_real({0.8f, 1.2f}) * sizeFactor;
    // The start time is timing - 0.4: the smoke blasts pass 0.3, which gives -0.1, a hold of 0.1
    // s.
    SpawnFireSmoke(point, 0xA0C85032, lifetime, k, true, timing - 0.4, 5.0f, kBlastLayer);
  }
}

void SpawnExplosionSparks(const D3DXVECTOR3& point, float distance) {
  for (int i = 0; i < 20; ++i) {
    // The first ten sparks are full size, the other ten half size; both groups travel equally far.
    const float f = i < 10 ? 1.0f : 0.5f;
    const float z = (DrawAmount() * 0.699999928f + 1.4f) * 0.2f * f;
    DrawAmount();  // drawn and never used
    CBillboard* spark = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(point, z, z, 0xA0C85032, 0.0f), kBlastLayer,
                                     0.48999999999999994),
        "ball_02");
    if (spark == nullptr) continue;
    spark->depthTest = false;
    // The minus sign sends the spark opposite to the direction drawn below. With a draw of 0.5 and
    // distance 0.6 it travels 0.9.
    const float r = -(1.2f + DrawAmount() * 0.599999905f) * distance;
    const float elevation = kFullTurn * DrawBelowOne();
    const float azimuth = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 end = point + DirectionFromAngles(azimuth, elevation) * r;
    spark->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
    SetEnvelope(*spark, 0.0f, 0.9f);
    // A small random delay keeps the twenty sparks from leaving in the same instant.
    DelayParticle(*spark, RandomUnit() * 0.07);
  }
}

void PlayFireExplosion(const D3DXVECTOR3& position, float scale) {
  const float s = scale;
  SpawnPrimitiveQuickGrow("circle_11", position, 0.69999999999999996, 2.0f * s, 0xC8C85032, kBlastLayer);
  // Two identical glows on the same spot add up to a stronger core than one.
  for (int i = 0; i < 2; ++i) {
    CPrimitive* glow = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.28f * s, 0.28f * s, 0xFFC86432, 0.0f), kBlastLayer,
                                     false, kBlastUp, 0.66),
        "ball_03");
    if (glow != nullptr) SetEnvelope(*glow, 0.1f, 0.8f);
  }
  // The explosion registers itself on construction, so the pointer is released; letting the
  // unique_ptr delete it here would end it before its first update.
  std::make_unique<CExplosion>(position, true, 1.0f, 1, s).release();
}

namespace {

void PlayBlastSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

// The smoke blasts (285, 286) and the burst blasts (288, 289); the ringed forms add sparks
// round the flash and "ef060".
template <bool Burst, bool Ringed>
CEffect* BlastArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  // The hit flash and glow sparks are common to the four blasts; the two flags then choose the
  // rest at compile time.
  SpawnHitFlash(p, 0xDCC83232, s, 0.0);
  SpawnGlowSparkBurst(p, 0x8CC85032, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  if (Ringed) SpawnHitSparksAround(p, 0xF0C83232, 1.2f * s, 12, 0.5f, 0.8, 0.0);
  if (Burst) {
    for (int i = 0; i < 2; ++i) {
      CBillboard* ring = SpawnBillboard("circle_11", p, 0.4, 1.2f * s, 0x64C85032, kBlastLayer);
      // The first ring gets no delay, the second starts 0.05 s later.
      if (ring != nullptr) DelayParticle(*ring, 0.05 * i);
    }
    SpawnExplosionSparks(p, 0.6f * s);
    std::make_unique<CExplode>(p, 0.3f * s, true, 0x00C85032, 0xFFFFFFFFu, true, 0.4, 0.3f * s, 0.8f * s).release();
    PlayBlastSounds({"sb002", "sb005", "ef061"});
  } else {
    SpawnRingFlash(p, 0xC8C85032, 0.8f * s, 0.0);
    // The smoke starts a little below the hit point, by 0.15 of the scale.
    SpawnExplosionSmoke(p - D3DXVECTOR3(0.0f, 0.15f * s, 0.0f), 0.3f * s, 0.5, 0.3);
    SpawnExplosionSparks(p, 0.6f * s);
    PlayBlastSounds({"sb002", "sb005", "ef064"});
  }
  if (Ringed) PlayBlastSounds({"ef060"});
  return nullptr;
}

CEffect* FireExplosionArm(const SEffectRequest& request) {
  PlayFireExplosion(request.position, request.scale);
  return nullptr;
}

// Ids 264 and 383 share one arm. For the blasts the first flag picks burst over smoke and the
// second adds the ringed extras.
constexpr library_arm_t kElementalExplosionArms[] = {
    {264, FireExplosionArm},          {285, BlastArm<false, false>}, {286, BlastArm<false, true>},
    {288, BlastArm<true, false>},     {289, BlastArm<true, true>},   {383, FireExplosionArm},
};

}  // namespace

bool RegisterElementalExplosionArms(CEffectArmTable& arms) { return RegisterArmList(arms, kElementalExplosionArms); }

}  // namespace efEffect
