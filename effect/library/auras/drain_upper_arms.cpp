/*
 * Ties effect ids to small functions that unpack a request and start drain streams, sparkles,
 * swirls or pillars. Many are templates whose spawner, colour, layer or divisor is fixed at
 * compile time, so a table row can name a ready function without any data beside it. Each one
 * returns null, since the effects it starts run by themselves and the caller gets nothing to hold.
 * RegisterDrainUpperArms hands the whole table over in one call.
 */
#include "effect/library/auras/drain_upper_arms.h"

#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_random.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/auras/drain.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/auras/rising_sparkles.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/auras/upper.h"

namespace efEffect {
namespace {

using streams_fn = void (*)(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale);
using delayed_streams_fn = void (*)(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay);
using upper_fn = void (*)(const D3DXVECTOR3& position, float scale);

// Spawn is a template argument, so each pairing of spawner and divisor becomes a function of its
// own with the signature the table needs.
template <delayed_streams_fn Spawn, int Divisor>
CEffect* DelayedStreamsArm(const SEffectRequest& request) {
  // The scale is a float, so the division keeps fractions: 1.5 with a divisor of 3 gives 0.5. The
  // delay of 0 starts the first stream at once; what sets these spawners apart from the undelayed
  // ones is then their sounds.
  Spawn(request.position, request.target, request.scale / Divisor, 0.0);
  return nullptr;
}

template <streams_fn Spawn, int Divisor>
CEffect* StreamsArm(const SEffectRequest& request) {
  Spawn(request.position, request.target, request.scale / Divisor);
  return nullptr;
}

CEffect* DrainBurstArm(const SEffectRequest& request) {
  SpawnDrainBurst(request);
  return nullptr;
}

template <uint32_t Colour, int ScaleFactor>
CEffect* SparklesArm(const SEffectRequest& request) {
  // The factor enlarges the request's scale: id 312 doubles it, while 83 and 403 leave it as it
  // is.
  SpawnRisingSparkles(request.position, Colour, ScaleFactor * request.scale, 5);
  return nullptr;
}

CEffect* PurpleSparklesArm(const SEffectRequest& request) {
  SpawnRisingSparklesPurple(request.position, 2.0f * request.scale);
  return nullptr;
}

CEffect* RedSparklesArm(const SEffectRequest& request) {
  SpawnRisingSparkles(request.position, 0xc8c83232, request.scale, 5);
  // The sound is played through the request's id, unlike in SparklesArm, which plays none of its
  // own.
  PlayArmSound(request.id, "ef098");
  return nullptr;
}

// Spawns one swirl and puts off its start. A swirl that could not be made is skipped, so the rest
// of a round still appears.
void DelayedSwirl(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float halfSize, float endHalfSize,
                  int layer, double delay) {
  if (CPrimitive* swirl = SpawnWindParticle(position, colour, lifetime, halfSize, endHalfSize, layer)) {
    DelayParticle(*swirl, delay);
  }
}

// Purple sparkles over black ones, and seven rounds of purple and black swirls.
CEffect* DarkSparkleSwirlArm(const SEffectRequest& request) {
  const D3DXVECTOR3& at = request.position;
  // The coloured sparkles go on layer 5 and the black ones on layer 2, the same split as for the
  // swirls below.
  SpawnRisingSparkles(at, 0xc8643296, request.scale, 5);
  SpawnRisingSparkles(at, 0xc8000000, request.scale, 2);
  for (int i = 0; i < 7; ++i) {
    // Lifetime and width are drawn once a round and shared by its four swirls, so each black swirl
    // matches its purple partner in size and time.
    const double lifetime = 0.7 + 0.2 * RandomUnit();
    const float w = (0.8f + 0.4f * DrawAmount()) * 1.6f * request.scale;
    // Rounds start a tenth of a second apart, the first at once and the seventh after 0.6 seconds.
    const double delay = 0.1 * i;
    // The outer pair grows from 0.4 to 1 times the width, the inner pair further down from 0.2 to
    // 0.7 times.
    DelayedSwirl(at, 0x50643296, lifetime, 0.4f * w, w, 5, delay);
    DelayedSwirl(at, 0x50000000, lifetime, 0.4f * w, w, 2, delay);
    DelayedSwirl(at, 0x50643296, lifetime, 0.2f * w, 0.7f * w, 5, delay);
    DelayedSwirl(at, 0x50000000, lifetime, 0.2f * w, 0.7f * w, 2, delay);
  }
  PlayArmSound(request.id, "ef212");
  PlayArmSound(request.id, "ef213");
  return nullptr;
}

template <upper_fn Upper>
CEffect* UpperLauncherArm(const SEffectRequest& request) {
  Upper(request.position, request.scale);
  return nullptr;
}

template <uint32_t Colour, int Layer>
CEffect* UpperArm(const SEffectRequest& request) {
  // Giving up the pointer keeps the pillar alive after this statement; nothing here refers to it
  // again.
  std::make_unique<CUpper>(request.position, request.scale, Colour, 1.0f, true, Layer).release();
  return nullptr;
}

template <uint32_t Colour>
CEffect* UpperWhenFirstIsZeroArm(const SEffectRequest& request) {
  // Any first parameter other than exactly 0 starts nothing. The result is null either way, so the
  // caller cannot tell the two cases apart.
  if (request.param1.AsFloat() != 0.0f) return nullptr;
  return UpperArm<Colour, 5>(request);
}

// A red and an orange pillar burst, then grey smoke twice.
CEffect* RedOrangeUpperSmokeArm(const SEffectRequest& request) {
  // The two pillars share place, scale and layer, and differ in colour and in the flag before the
  // layer.
  std::make_unique<CUpper>(request.position, request.scale, 0xc8c83232, 1.0f, false, 5).release();
  std::make_unique<CUpper>(request.position, request.scale, 0xc8c85032, 1.0f, true, 5).release();
  // Two emitters with the same arguments at the same spot double the smoke.
  for (int i = 0; i < 2; ++i) SpawnSmokeEmitter(request.position, 0xa0f0f0f0, request.scale, nullptr, 0.0);
  return nullptr;
}

// Each row pairs an id with its function. Rows may share a function, as 45 and 148 do, or differ
// only in a template argument: 81 and 311 start the same streams, but 311 at a third of the scale.
constexpr library_arm_t kDrainUpperArms[] = {
    {41, UpperLauncherArm<SpawnUpperOrange>},
    {42, UpperLauncherArm<SpawnUpperRed>},
    {43, UpperArm<0xc8643296, 5>},
    {44, UpperArm<0xc83232c8, 5>},
    {45, UpperLauncherArm<SpawnUpperWhite>},
    {72, StreamsArm<SpawnDrainStreamsPurple, 1>},
    {81, DelayedStreamsArm<SpawnDrainStreamsDelayed, 1>},
    {82, DelayedStreamsArm<SpawnDrainStreamsDelayedPurple, 1>},
    {83, SparklesArm<0xc8643296, 1>},
    {85, UpperArm<0xc8000000, 5>},
    {86, UpperArm<0xc8000000, 2>},
    {148, UpperLauncherArm<SpawnUpperWhite>},
    {155, DrainBurstArm},
    {311, DelayedStreamsArm<SpawnDrainStreamsDelayed, 3>},
    {312, SparklesArm<0xc83232c8, 2>},
    {313, DelayedStreamsArm<SpawnDrainStreamsDelayedPurple, 3>},
    {314, PurpleSparklesArm},
    {315, StreamsArm<SpawnDrainStreams, 3>},
    {316, StreamsArm<SpawnDrainStreamsPurple, 3>},
    {350, UpperWhenFirstIsZeroArm<0xc8c83232>},
    {351, UpperWhenFirstIsZeroArm<0xc8c86432>},
    {352, UpperWhenFirstIsZeroArm<0xc8643296>},
    {353, UpperWhenFirstIsZeroArm<0xc864f064>},
    {354, UpperWhenFirstIsZeroArm<0xc83232c8>},
    {403, SparklesArm<0xc8969632, 1>},
    {453, RedSparklesArm},
    {458, RedOrangeUpperSmokeArm},
    {460, UpperLauncherArm<SpawnUpperDarkTriple>},
    {464, DarkSparkleSwirlArm},
    {567, DelayedStreamsArm<SpawnDrainStreamsDelayedGreen, 1>},
    {656, UpperArm<0xc832c832, 5>},
    {657, UpperArm<0xc8c83232, 2>},
    {725, UpperLauncherArm<SpawnUpperDarkTripleLow>},
};

}  // namespace

// The array itself is passed on, so a new row in the table is all that another id needs.
bool RegisterDrainUpperArms(CEffectArmTable& arms) { return RegisterArmList(arms, kDrainUpperArms); }

}  // namespace efEffect
