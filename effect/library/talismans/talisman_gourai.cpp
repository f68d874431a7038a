/*
 * Raises a card to a point, lets it hang there with a quickening spin, and ends with lightning
 * striking the ground below. Update moves the card, sheds small bolts along its path, and calls
 * Strike when the rise ends. Strike does not wait for the blow: it creates the glows straight away
 * and gives the bolts, ring, ball and sounds their delays, so it must run just once.
 */
#include <cmath>

#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/common/owned_card.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/talismans/talisman_burst_quad.h"
#include "effect/library/talismans/talismans.h"
#include "effect/library/common/tick_count.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"

namespace efEffect {
namespace {

constexpr double kRisingSparkTick = 0.02;
constexpr double kHangingSparkTick = 0.15;
constexpr double kSparkBoltLife = 0.4;

}  // namespace

CHakutoGourai::CHakutoGourai(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float facingIn, double riseTime,
                             double hangTime, float sizeIn)
    : totalTime(riseTime + hangTime),
      riseFraction(static_cast<float>(riseTime / (riseTime + hangTime))),
      startPoint(start),
      endPoint(end),
      size(sizeIn),
      facing(facingIn) {
  card = MakeTalismanCard(true, start, size, facing, 0xFFFFFFFF, totalTime);
}

// The division is reached only when u is below riseFraction, so a rise of no length goes straight
// to the end point.
D3DXVECTOR3 CHakutoGourai::PointAt(float u) const {
  if (u < riseFraction) return startPoint + (endPoint - startPoint) * (u / riseFraction);
  return endPoint;
}

bool CHakutoGourai::Update(double dt) {
  const double e = elapsed;
  const float f = riseFraction;
  const float u = FlightShare(e, totalTime);
  if (card != nullptr) {
    AdvanceOwnedCard(*this, card.get(), dt);
    card->position = PointAt(u);
    // Share of the hang that has passed, used only once the rise is over. Cubing it makes the spin
    // start slowly: halfway through, just an eighth of the turning is done.
    const float hang = (u - f) / (1.0f - f);
    card->rotation = u < f ? facing : facing + kCardThreeTurns * hang * hang * hang;
  }
  SpawnSparks(e, dt);
  const double riseEnd = static_cast<double>(f) * totalTime;
  // Passes in the frame whose span crosses the end of the rise, which is what keeps Strike to one
  // call.
  if (e >= riseEnd && e - dt < riseEnd) Strike();
  return e < totalTime;
}

void CHakutoGourai::SpawnSparks(double e, double dt) {
  const float f = riseFraction;
  const float u = FlightShare(e, totalTime);
  // Sparks keep their size during the rise and then swell; with f = 0.15, k goes from 1 to 2.7 by
  // the end.
  const float k = u < f ? 1.0f : 1.0f + 2.0f * (u - f);
  const float r = size / 3.0f * k;
  const double interval = u < f ? kRisingSparkTick : kHangingSparkTick;
  // Counted one frame behind: the points of the span before this frame's.
  const uint64_t points = TickCount(e - dt, dt, interval);
  for (uint64_t j = 0; j < points; ++j) {
    // Points are placed at the times they were due, so a fast rise in long frames still gets
    // sparks along the whole path.
    const double t = e - dt + static_cast<double>(j) * interval;
    const D3DXVECTOR3 at = PointAt(FlightShare(t, totalTime));
    for (int b = 0; b < 3; ++b) {
      const float elevation = DrawBelowOne() * kFullTurn;
      const float azimuth = DrawBelowOne() * kFullTurn;
      const float jitter = DrawAmount();
      // Gives 0 to 3, so a bolt is built with 4 to 7; the first of the three bolts is also twice
      // as wide as the others.
      const int32_t segments = velkor::draw_uniform_int({0, 2147483647}) % 4;
      // The first angle turns about the vertical, the second tilts.
      const D3DXVECTOR3 end = at + 2.0f * r * DirectionFromAngles(elevation, azimuth);
      const D3DXVECTOR3 middle = (at + end) / 2.0f;
      auto* bolt = new CLightningVolt(at, middle, end, b == 0 ? r : r / 2.0f, (1.8f + 0.4f * jitter) * r,
                                      4 + segments, kSparkBoltLife);
      bolt->taper = true;
    }
  }
}

void CHakutoGourai::Strike() const {
  // Time left after the rise: 1.7 s for a card that rises for 0.3 and hangs for 1.7, which puts
  // the blow, d, at 1.53 s.
  const double hang = (1.0 - static_cast<double>(riseFraction)) * totalTime;
  const float s = 3.0f * size;
  const double d = 0.9 * hang;
  const D3DXVECTOR3 above = endPoint + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  // The blow lands at the absolute height 0.1, not at a height measured from the target.
  const D3DXVECTOR3 ground(endPoint.x, 0.1f, endPoint.z);
  const D3DXVECTOR3 middle = (above + ground) / 2.0f;
  // The quads at the end point live for hang and begin to fade at 0.9 of it, the same moment d at
  // which the bolts fall. The one on the ground lasts 1.2 times as long and so outlives the blow.
  SpawnBurstQuad({"ball_02", 0.0f, 1.2f * s, 0x64000000, 2, hang, 0.8f, 0.9f}, endPoint, 0.0);
  SpawnBurstQuad({"ball_05", 0.0f, s, 0xF06464C8, 5, hang, 0.8f, 0.9f}, endPoint, 0.0);
  SpawnBurstQuad({"ball_05", 0.0f, 2.0f * s, 0xF06464C8, 5, 1.2 * hang, 0.8f, 0.9f, true, true}, ground, 0.0);
  if (CBillboard* ring = SpawnBillboard("circle_11", ground, 0.7, 1.6f * 13.0f * size, 0x646464C8, 5)) {
    DelayParticle(*ring, d);
  }
  for (int k = 0; k < 3; ++k) {
    // Three bolts share one path, the first twice as wide as the other two.
    auto* bolt = new CLightningVolt(above, middle, ground, (k == 0 ? 1.2f : 0.6f) * size, 0.0f, 0, 1.0);
    bolt->taper = true;
    bolt->elapsed = -d;
  }
  if (CThunderBall* ball = CThunderBall::Create(ground, 1.6f * 6.0f * size, 1.2f, true, 1.1)) ball->elapsed = -d;
  PlayEffectSound("ef104", 100);
  PlayEffectSound("ef153", 100, 0.1 * d);
  for (const char* name : {"ef146b", "ef931", "ef930b"}) PlayEffectSound(name, 100, d);
}

}  // namespace efEffect
