/*
 * Starts groups of bursts, flashes and smoke at a request's position, sized by its scale. The arms
 * keep no state between requests and return null; anything that must come later is passed to the
 * spawners as a delay. Templates turn one body into several arms that differ in the hit function
 * or the colours. kSparkArms ties the ids to the arms, and RegisterSparkArms hands that list to
 * the dispatcher's table.
 */
#include "effect/library/spawners/spark_arms.h"

#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {
namespace {

using hit_fn = void (*)(const D3DXVECTOR3& position, float scale, float rotation);

// The composite hits turn by param1 taken as radians.
template <hit_fn Hit>
CEffect* CompositeHitArm(const SEffectRequest& request) {
  // The hit is a template argument, so each one used in kSparkArms becomes a plain function with
  // the arm signature. A new hit must match `hit_fn` exactly, since default arguments do not count
  // in a function pointer type.
  Hit(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}

CEffect* SparkShineRingCircleArm(const SEffectRequest& request) {
  // The rotation is fixed at 0 here; param1 is not read, unlike in CompositeHitArm.
  SpawnSparkShineRingHit(request.position, request.scale, 0.0f);
  SpawnCircleFlash(request.position, 0xF0C85032, request.scale, 2, 1.0f, 0.0);
  return nullptr;
}

CEffect* SmokeClusterArm(const SEffectRequest& request) {
  // param1 is the speed along x. Passing the address of a local is fine because SpawnSmokeBlob
  // reads the velocity before it returns.
  const D3DXVECTOR3 velocity(request.param1.AsFloat(), 0.0f, 0.0f);
  SpawnSmokeCluster(request.position, 0xA0F0F0F0, request.scale, &velocity, 0.0);
  return nullptr;
}

CEffect* SparkBurstCircleArm(const SEffectRequest& request) {
  // At scale 10 the sparks end with half lengths of 5.6 to 8.4. Their width follows the 0.15
  // factor and not the scale, and the 0.6 lifetime gives each about 0.21 s on screen.
  SpawnHitSparkBurst(request.position, 0xC8C86432, 0.15f, 1.4f * request.scale, 0.6, 0.0);
  SpawnCircleFlash(request.position, 0xF0C85032, request.scale, 1, 1.0f, 0.0);
  return nullptr;
}

CEffect* SparkBurstRingsArm(const SEffectRequest& request) {
  const float s = request.scale;
  // Thinner and shorter than the burst in SparkBurstCircleArm but longer lived, at 0.35 s; the
  // twelve upright sparks below reach beyond it.
  SpawnHitSparkBurst(request.position, 0xC8C86432, 0.1f, s, 1.0, 0.0);
  SpawnCircleFlash(request.position, 0xF0C85032, s, 2, 1.0f, 0.0);
  SpawnHitSparksAround(request.position, 0xF0C85032, 1.2f * s, 12, 1.0f, 0.8, 0.0);
  return nullptr;
}

CEffect* PinkGlowFlashArm(const SEffectRequest& request) {
  const float s = request.scale;
  // param1 goes where GreenFlashArm passes its rotation, so it is read as radians. Both colours
  // share their red, green and blue and differ in alpha.
  SpawnGlowFlash(request.position, 0x78DC4669, s, request.param1.AsFloat(), 0xC8DC4669, 2.0f, false, 0.0);
  SpawnGlowSparkBurst(request.position, 0x8CC86496, 0.3f, 1.1f * s, 6, 0.6, 0.0);
  return nullptr;
}

CEffect* RedFlashSparkArm(const SEffectRequest& request) {
  SpawnRedFlashSparkHit(request.position, request.scale, request.param1.AsFloat(), 0.0);
  return nullptr;
}

template <uint32_t Color>
CEffect* GlowBurstArm(const SEffectRequest& request) {
  SpawnGlowBurst(request.position, Color, request.scale, 0.0);
  return nullptr;
}

template <uint32_t Color>
CEffect* GlowBurstSparkRingsArm(const SEffectRequest& request) {
  SpawnGlowBurst(request.position, Color, request.scale, 0.0);
  // Three waves of six sparks start at 0, 0.03 and 0.06 s. Launch adds up to 0.04 s of random
  // delay at this lifetime, so neighbouring waves overlap instead of pulsing.
  for (int k = 0; k < 3; ++k) {
    SpawnHitSparksAround(request.position, Color, request.scale, 6, 0.7f, 0.8, 0.03 * k);
  }
  PlayArmSound(request.id, "sb005");
  return nullptr;
}

CEffect* PurpleSparkShineArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnHitSparkBurst(request.position, 0xC8C86496, 0.1f, s, 1.0, 0.0);
  // The two shine flashes differ in size alone, 1.5 and 2 times the scale, and start together.
  SpawnShineFlash(request.position, 0xC86496, 1.5f * s, 0x00C83232, 0.2, 0.0);
  SpawnShineFlash(request.position, 0xC86496, 2.0f * s, 0x00C83232, 0.2, 0.0);
  SpawnHitSparksAround(request.position, 0xF028143C, 1.2f * s, 12, 1.0f, 0.8, 0.0);
  SpawnCircleFlash(request.position, 0xF0643296, s, 2, 1.0f, 0.0);
  return nullptr;
}

CEffect* GreenFlashArm(const SEffectRequest& request) {
  const float s = request.scale;
  // A fixed 126 degrees; param1 has no effect on this arm.
  constexpr float kRotation = 0.7f * 3.1415927f;
  SpawnGlowFlash(request.position, 0x8C32C832, s, kRotation, 0xC832C832, 1.0f, true, 0.0);
  SpawnGlowSparkBurst(request.position, 0x8C64FA14, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  SpawnHitSparksAround(request.position, 0xF0145014, 1.2f * s, 12, 0.5f, 0.8, 0.0);
  SpawnCircleFlash(request.position, 0xC832C832, s, 2, 1.0f, 0.0);
  PlayArmSound(request.id, "sb021");
  return nullptr;
}

// Five flashes 0.07 s apart, the later ones at random points on the sphere of the scale.
CEffect* FlashSeriesArm(const SEffectRequest& request) {
  const float s = request.scale;
  for (int k = 0; k < 5; ++k) {
    // One delay is shared by the flash, sparks, circle and sound of a step, which keeps them
    // together; the last step starts at 0.28 s.
    const double delay = 0.07 * k;
    D3DXVECTOR3 point = request.position;
    if (k >= 1) {
      // Pitch and yaw are drawn in separate statements because C++ does not fix the order in which
      // function arguments are evaluated, and the draws could otherwise swap.
      const float pitch = kFullTurn * DrawAmount();
      const float yaw = kFullTurn * DrawAmount();
      point += UnitVectorOfAngles(pitch, yaw) * s;
    }
    const float rotation = kFullTurn * DrawAmount();
    SpawnGlowFlash(point, 0xA0C85032, s, rotation, 0xDCC85032, 1.2f, true, delay);
    SpawnGlowSparkBurst(point, 0x8CC86432, 0.15f, 1.1f * s, 8, 0.6, delay);
    SpawnCircleFlash(point, 0xDCC85032, s, 1, 1.0f, delay);
    PlayArmSound(request.id, "sb020", delay);
  }
  return nullptr;
}

// The blue and green spark-shine hits: a spark burst, two shine flashes, optional sparks around
// and a circle flash.
struct spark_shine_colors_t {
  uint32_t burst;
  uint32_t shine;
  uint32_t shineEnd;
  uint32_t around;  // 0: none
  uint32_t circle;
};

template <const spark_shine_colors_t& Colors>
CEffect* SparkShineArm(const SEffectRequest& request) {
  const float s = request.scale;
  // This one flag decides three things: the burst is thin and long-lived (0.1, 1.0 s) or thicker,
  // longer and brief (0.15, 0.6 s), the surrounding sparks appear or not, and the circle flash
  // gets 2 or 1.
  const bool around = Colors.around != 0;
  if (around) {
    SpawnHitSparkBurst(request.position, Colors.burst, 0.1f, s, 1.0, 0.0);
  } else {
    SpawnHitSparkBurst(request.position, Colors.burst, 0.15f, 1.4f * s, 0.6, 0.0);
  }
  SpawnShineFlash(request.position, Colors.shine, 1.5f * s, Colors.shineEnd, 0.2, 0.0);
  SpawnShineFlash(request.position, Colors.shine, 2.0f * s, Colors.shineEnd, 0.2, 0.0);
  if (around) SpawnHitSparksAround(request.position, Colors.around, 1.2f * s, 12, 1.0f, 0.8, 0.0);
  SpawnCircleFlash(request.position, Colors.circle, s, around ? 2 : 1, 1.0f, 0.0);
  return nullptr;
}

// These sets are bound to SparkShineArm by reference, so they must stay at namespace scope with
// static storage; a local constexpr set without it could not be a template argument.
constexpr spark_shine_colors_t kBlueSparkShine = {0xC83232C8, 0x6464C8, 0x003232C8, 0, 0xF06464C8};
constexpr spark_shine_colors_t kBlueSparkShineRing = {0xC86464C8, 0x6464C8, 0x003232C8, 0xF03232C8, 0xF06464C8};
constexpr spark_shine_colors_t kGreenSparkShine = {0xC832C832, 0x64FA14, 0x0032C832, 0, 0xF064FA14};
constexpr spark_shine_colors_t kGreenSparkShineRing = {0xC864FA14, 0x64FA14, 0x0032C832, 0xF032C832, 0xF064FA14};

// The glow-ring spark hit coloured by the request's variant.
CEffect* VariantGlowRingSparkArm(const SEffectRequest& request) {
  // The glow and flash tables have five and six entries and are looked up separately, so adding a
  // variant to one does not add it to the other.
  constexpr uint32_t kGlows[] = {0xC8C85032, 0xC86464C8, 0xC864FA14, 0xC8969632, 0xC8643296};
  constexpr uint32_t kFlashes[] = {0xF0C83232, 0xF03232C8, 0xF0145014, 0xF03C3C14, 0xF050283C, 0xF0C85032};
  SpawnColouredGlowRingSparkHit(request.position, request.scale, PickVariant(request.variant, kGlows, 0xC8C86432u),
                                PickVariant(request.variant, kFlashes, 0xF0C83232u));
  return nullptr;
}

// An arm may serve several ids: 11 and 160 share one, as do 12 and 161. Arms that play a sound
// pass on the request's own id, so a shared arm still tells its ids apart there. The rows are not
// in id order.
constexpr library_arm_t kSparkArms[] = {
    {11, CompositeHitArm<SpawnGlowRingHit>},
    {12, CompositeHitArm<SpawnGlowRingSparkHit>},
    {161, CompositeHitArm<SpawnGlowRingSparkHit>},
    {18, SparkShineRingCircleArm},
    {139, SmokeClusterArm},
    {160, CompositeHitArm<SpawnGlowRingHit>},
    {162, CompositeHitArm<SpawnSparkShineHit>},
    {163, CompositeHitArm<SpawnSparkShineRingHit>},
    {164, SparkBurstCircleArm},
    {165, SparkBurstRingsArm},
    {166, CompositeHitArm<SpawnRedFlashHit>},
    {167, RedFlashSparkArm},
    {168, PinkGlowFlashArm},
    {169, CompositeHitArm<SpawnPinkFlashSparkHit>},
    {170, CompositeHitArm<SpawnBlueFlashHit>},
    {171, CompositeHitArm<SpawnBlueFlashSparkHit>},
    {172, GlowBurstArm<0xC8C86432>},
    {437, PurpleSparkShineArm},
    {454, GreenFlashArm},
    {461, VariantGlowRingSparkArm},
    {455, FlashSeriesArm},
    {505, GlowBurstArm<0xC86464C8>},
    {506, GlowBurstSparkRingsArm<0xC8C86432>},
    {507, GlowBurstSparkRingsArm<0xC86464C8>},
    {623, SparkShineArm<kBlueSparkShine>},
    {624, SparkShineArm<kBlueSparkShineRing>},
    {652, SparkShineArm<kGreenSparkShine>},
    {653, SparkShineArm<kGreenSparkShineRing>},
};

}  // namespace

bool RegisterSparkArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSparkArms); }

}  // namespace efEffect
