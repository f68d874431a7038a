/*
 * Spins a card to its end point and sets off a burst there while the card stays in place until the
 * burst time is over. Update calls Burst once, as the flight ends. Burst queues both stages
 * together: glows at once, then rings, fire and smoke late in the burst.
 */
#include "effect/effect_sound.h"
#include "effect/library/fire/fire.h"
#include "vlib/random/random_engine.h"
#include "effect/library/common/owned_card.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/talismans/talisman_burst_quad.h"
#include "effect/library/talismans/talismans.h"

namespace efEffect {
CHakutoHold::CHakutoHold(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float facingIn, double flightTimeIn,
                         double burstTimeIn, float sizeIn)
    : totalTime(flightTimeIn + burstTimeIn),
      flightTime(flightTimeIn),
      burstTime(burstTimeIn),
      startPoint(start),
      endPoint(end),
      size(sizeIn),
      facing(facingIn) {
  card = MakeTalismanCard(false, start, size, facing, 0xFFFFFFFF, totalTime);
}

bool CHakutoHold::Update(double dt) {
  const double e = elapsed;
  if (card != nullptr) {
    AdvanceOwnedCard(*this, card.get(), dt);
    const float u = FlightShare(e, flightTime);
    card->position = startPoint + (endPoint - startPoint) * u;
    card->rotation = e < flightTime ? facing + kCardThreeTurns * u : facing;
  }
  // Only the frame that crosses flightTime passes, so the burst is not queued twice.
  if (e >= flightTime && e - dt < flightTime) Burst();
  return e < totalTime;
}

void CHakutoHold::Burst() const {
  const float s = 2.0f * size;
  // With a burst time of 1.5 s, the second stage starts 1.2 s after arrival, before the glows
  // begin to fade at 1.35.
  const double d = 0.8 * burstTime;
  SpawnBurstQuad({"circle_02", 0.0f, 2.4f * s, 0x64FFFFFF, 6, burstTime, 0.5f, 0.9f}, endPoint, 0.0);
  SpawnBurstQuad({"ball_05", 0.0f, 2.0f * s, 0xF0C86432, 5, burstTime, 0.5f, 0.9f}, endPoint, 0.0);
  for (int j = 0; j < 3; ++j) {
    SpawnBurstQuad({"circle_11", s, 1.6f * s, 0x28C86432, 5, 0.6, 0.0f, 0.7f}, endPoint, d + 0.15 * j);
  }
  for (int j = 0; j < 60; ++j) {
    const float k = velkor::draw_uniform_real({0.8f, 1.2f}) * s;
    // The age passed is negative, so puffs wait instead of starting part-way through: with d = 1.2
    // they begin from 1.2 to 1.79 s, in two alternating colours.
    SpawnFireSmoke(endPoint, j % 2 != 0 ? 0xA0C86432 : 0xA0969632, 0.6, k, false, -(d + 0.01 * j), 5.0f, 2);
  }
  auto* smoke = new CSmoke(endPoint, 2.0f * s, 0xC8969632, nullptr, 0.015, 1.0f, 0.0f);
  smoke->elapsed = -d;
  PlayEffectSound("ef075", 100);
  PlayEffectSound("ef064", 100, d);
  PlayEffectSound("ef098", 100, d);
}

}  // namespace efEffect
