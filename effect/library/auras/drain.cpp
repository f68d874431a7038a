/*
 * Steers drain streams frame by frame and starts them in sets. A launcher picks size, colours and
 * count, and LaunchStreams creates one self-registering CDrain for each stream, later ones with a
 * longer delay. The first Update makes a beam and a glow, which are separate effects; each Update
 * then moves the position, adds it to the beam and spawns sparks, with Crossings deciding how
 * many. On arrival Update gives the glow its end and returns false, so the controller goes while
 * the beam and glow remain to fade.
 */
#include "effect/library/auras/drain.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kDrainLayer = 5;
constexpr double kStreamSpacing = 0.1;
// Serves both as the head's speed and as the rate at which points are added to the trail.
constexpr double kUnitsPerSecond = 60.0;
constexpr double kSparksPerUnit = 45.0;
constexpr float kInitialSpeed = 0.6f;

// Whole 1/perUnit steps of t passed since t - dt.
uint64_t Crossings(double t, double dt, double perUnit) {
  // With t = 0.06, dt = 0.03 and 60 steps per unit, 3 whole steps have passed now and 1 had
  // before, so the result is 2. Counting from totals keeps the fractions that rounding each frame
  // would lose.
  const uint64_t now = WholePeriods(t * perUnit, 1.0);
  const uint64_t before = WholePeriods((t - dt) * perUnit, 1.0);
  // The counts are unsigned, so a plain subtraction would wrap to a huge number if now were the
  // smaller.
  return now > before ? now - before : 0;
}

// What the streams of one set have in common. The colours are only pointed to, so they must live
// until LaunchStreams returns; CDrain copies the three values it needs.
struct launch_t {
  float size;
  const drain_colours_t* colours;
  bool cool;
  double time_scale;
  int streams;
};

void LaunchStreams(const D3DXVECTOR3& start, const D3DXVECTOR3& end, const launch_t& launch, double delay) {
  for (int i = 0; i < launch.streams; ++i) {
    // Three streams with a delay of 0.5 start at 0.5, 0.6 and 0.7 seconds, each with its own sound
    // at the same moment.
    const double streamDelay = kStreamSpacing * i + delay;
    // The constructor registers the stream, so the pointer is given up at once; otherwise it would
    // delete the stream at the end of the statement.
    std::make_unique<CDrain>(start, end, launch.size, *launch.colours, launch.cool, launch.time_scale, streamDelay)
        .release();
    PlayEffectSound("ef048", 100, streamDelay);
  }
}

// The delay is that of the first stream, so both sounds are timed from the launch and not from the
// moment a head reaches its target.
void PlayArrivalSounds(double delay) {
  PlayEffectSound("ef098", 100, delay);
  PlayEffectSound("ef103", 100, delay);
}

launch_t StreamSet(float scale, const drain_colours_t& colours, bool cool) {
  return {0.3f * scale, &colours, cool, 1.0, 3};
}

}  // namespace

CDrain::CDrain(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float sizeIn, const drain_colours_t& colours,
               bool coolColours, double timeScale, double delay)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, -delay, kRegisterInsert),
      position(start),
      target(end),
      size(sizeIn),
      cool_colors(coolColours),
      time_scale(timeScale),
      trail_color(colours.trail),
      glow_color(colours.glow),
      spark_color(colours.spark) {
  // Pitch and yaw are drawn in separate statements because C++ does not fix the order in which
  // function arguments are evaluated.
  const float pitch = kFullTurn * DrawBelowOne();
  const float yaw = kFullTurn * DrawBelowOne();
  D3DXVECTOR3 direction = UnitVectorOfAngles(pitch, yaw);
  // Makes the launch steep whatever was drawn: with size 0.3, a y of -0.5 becomes 0.5 + 2 + 0.6 =
  // 3.1 against a horizontal part of at most 0.87, about 74 degrees upwards.
  direction.y = std::fabs(direction.y) + 2.0f + 2.0f * size;
  D3DXVec3Normalize(&launch_dir, &direction);
}

void CDrain::MakeTrail() {
  const float w = 0.7f * size;
  auto beam = std::make_unique<CEffectBeam>(trail_color, true, 1.6f * w, fade_time, 1.0f);
  LoadEffectTexture(&beam->texture, "beam_00");
  beam->vTop = 0.0f;
  beam->vBottom = 0.25f;
  beam->AddPoint(position);
  beam->fade = false;
  SBillboardDesc desc = WholeTextureDesc(position, 6.0f * w, 6.0f * w, glow_color, 0.0f);
  // Selects one quarter of the texture: 0 to 0.5 across and 0.5 to 1 down.
  const float lowerLeft[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  std::copy(lowerLeft, lowerLeft + 4, desc.uv);
  // The time of arrival is not known yet, so the glow gets an endless life, which Update cuts
  // short when the head arrives.
  auto glow = std::make_unique<CBillboard>(desc, kDrainLayer, static_cast<double>(FLT_MAX));
  LoadEffectTexture(&glow->texture, "par01");
  beam->heads.push_back(glow.release());
  trail = beam.release();
}

bool CDrain::Update(double dt) {
  // Made once, on the first update; the code below uses the trail without a further check.
  if (trail == nullptr) MakeTrail();
  const D3DXVECTOR3 d = target - position;
  const float dist = D3DXVec3Length(&d);
  D3DXVECTOR3 toward;
  D3DXVec3Normalize(&toward, &d);
  const double t = time_scale * elapsed;
  // Blends the launch direction into the homing one. At t = 0 the head moves only along launch_dir
  // at 0.6 of full speed, at 0.5 it mixes half of each, and from 1 on it flies straight at the
  // target at full speed.
  const float m = static_cast<float>(std::min(t, 1.0));
  const D3DXVECTOR3 velocity = toward * m + launch_dir * (1.0f - m) * kInitialSpeed;

  if (!arrived) {
    const float step = static_cast<float>(dt * kUnitsPerSecond);
    // Arrival is tested against a full step, so a head in straight flight cannot jump past the
    // target. With dt = 0.05 the step is 3 units, and a head 2.5 away is placed on the target.
    if (dist > step) {
      position += velocity * step;
    } else {
      if (!trail->heads.empty() && trail->heads.front() != nullptr) {
        CBillboard* glow = trail->heads.front();
        // Replaces the endless life. At time scale 1, arriving at t = 1.2 gives a life of 1.5, and
        // the alpha starts to fall at 1.2 / 1.5 = 0.8 of it, which is now.
        glow->life = t + fade_time;
        glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {static_cast<float>(t / (t + fade_time))}};
      }
      arrived = true;
      position = target;
    }
  } else {
    position = target;
  }

  // Runs after the move, so a point added on the frame of arrival lies exactly on the target.
  for (uint64_t i = Crossings(t, dt, kUnitsPerSecond); i > 0; --i) trail->AddPoint(position);
  for (uint64_t i = Crossings(t, dt, kSparksPerUnit); i > 0; --i) SpawnSpark();
  return !arrived;
}

void CDrain::SpawnSpark() {
  const double lifetime = 0.4 + 0.2 * RandomUnit();
  const float halfSize = (2.0f * DrawAmount() + 1.0f) * size;
  const float a = kFullTurn * DrawBelowOne();
  const float r = 3.0f * DrawAmount() * size;
  const D3DXVECTOR3 at(position.x + r * std::cos(a), position.y, position.z + r * std::sin(a));
  const float drop = (4.0f * DrawAmount() + 8.0f) * size;
  CBillboard* spark = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, halfSize, halfSize, spark_color, 0.0f), kDrainLayer, lifetime),
      "ball_02");
  if (spark == nullptr) return;
  // Only y changes, so the spark falls straight down from where it was made.
  spark->positionTrack = {MotionLerp3, EaseSquare, {at.x, at.y - drop, at.z}, {}};
}

void SpawnDrainStreams(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale) {
  LaunchStreams(start, end, StreamSet(scale, kDrainBlue, true), 0.0);
  PlayEffectSound("ef104", 100);
}

void SpawnDrainStreamsPurple(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale) {
  LaunchStreams(start, end, StreamSet(scale, kDrainPurple, false), 0.0);
  PlayEffectSound("ef104", 100);
}

void SpawnDrainStreamsDelayed(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay) {
  LaunchStreams(start, end, StreamSet(scale, kDrainBlue, true), delay);
  PlayArrivalSounds(delay);
}

void SpawnDrainStreamsDelayedPurple(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay) {
  LaunchStreams(start, end, StreamSet(scale, kDrainPurple, false), delay);
  PlayArrivalSounds(delay);
}

void SpawnDrainStreamsDelayedGreen(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float scale, double delay) {
  LaunchStreams(start, end, StreamSet(scale, kDrainGreen, true), delay);
  PlayArrivalSounds(delay);
}

void SpawnDrainBurst(const SEffectRequest& request) {
  // The start is offset along x by the first parameter times direction.x, and raised by the
  // second; the direction's other parts are not used. With 40, -1 and 10 it lies 40 units towards
  // negative x and 10 up.
  const D3DXVECTOR3 start = request.position + D3DXVECTOR3(request.param1.AsFloat() * request.direction.x,
                                                           request.param2.AsFloat(), 0.0f);
  // Half the usual size and twice the time scale, so the turn towards the target is complete after
  // half a second. The sixth stream starts 0.5 seconds after the first.
  LaunchStreams(start, request.position, {0.15f * request.scale, &kDrainPurple, false, 2.0, 6}, 0.0);
  PlayArrivalSounds(0.0);
}

}  // namespace efEffect
