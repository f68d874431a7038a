/*
 * Grows two trails along a spiral and scatters bolts and glints behind their heads. SpiralOffset
 * places both trails, the second by negating the offset of the first. The trails are taken off the
 * effect list, so Update must advance them and Draw must draw them. Each Update runs the arms
 * first, then adds the points due, moves the newest point to the exact head, and calls Crackle.
 * finished stops new points and crackles only; the effect itself ends when both arms have ended.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

constexpr int kThunderBeamLayer = 5;
constexpr double kTrailPointPeriod = 0.03;
constexpr double kCracklePeriod = 0.06;
constexpr float kBeamQuarterTurn = 1.5707964f;
constexpr float kBeamHalfTurn = 3.1415927f;

// An unlisted head glow of a trail, drawn where the trail's newest point is.
CBillboard* MakeHeadGlow(const char* texture, const D3DXVECTOR3& at, float halfSize, uint32_t colour,
                         double lifetime) {
  auto glow =
      std::make_unique<CBillboard>(WholeTextureDesc(at, halfSize, halfSize, colour, 0.0f), kThunderBeamLayer, lifetime);
  LoadEffectTexture(&glow->texture, texture);
  glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.8f}};
  glow->depthTest = false;
  // Hands the caller a raw pointer, which the constructor stores in the arm's heads.
  return glow.release();
}

}  // namespace

CThunderBeam::CThunderBeam(const D3DXVECTOR3& positionIn, float angleIn, bool coolColors, bool defaultBolts,
                           double durationIn, float widthIn, float lengthIn)
    : CEffect(kThunderBeamLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      position(positionIn),
      width(widthIn),
      length(lengthIn),
      angle(angleIn),
      cool_colors(coolColors),
      default_bolts(defaultBolts) {
  const uint32_t glowColour = cool_colors ? 0xFF6464C8 : 0xFF969632;
  for (std::unique_ptr<CEffectBeam>& arm : arms) {
    arm = std::make_unique<CEffectBeam>(0x96FFFFFF, true, width, 0.7, -20.0f);
    // Together with Unregister, this leaves the arm to the unique_ptr: its elapsed time, update
    // and drawing are then handled by this class alone.
    arm->flags |= kEffectKeepOnFinish;
    arm->Unregister();
    LoadEffectTexture(&arm->texture, cool_colors ? "beam_00" : "beam_02");
    arm->vTop = cool_colors ? 0.5f : 0.75f;
    arm->vBottom = cool_colors ? 0.75f : 1.0f;
    arm->depthTest = false;
    for (const char* texture : {"shine_00", "ball_02"}) {
      // Heads last half as long again as the trail takes to grow: 1.8 s for a duration of 1.2.
      arm->heads.push_back(MakeHeadGlow(texture, position, 8.0f * width, glowColour, 1.5 * duration));
    }
  }
}

CThunderBeam::~CThunderBeam() = default;

D3DXVECTOR3 CThunderBeam::SpiralOffset(float f) const {
  // Starts at 90 degrees plus angle and turns back by 540 degrees. With angle 0 and length 20, f =
  // 0.5 gives -180 degrees and a radius of 10, so the offset is (-10, 0, 0); f = 1 gives (0, 0,
  // -20).
  const float theta = kBeamQuarterTurn - 3.0f * kBeamHalfTurn * f + angle;
  const float r = length * f;
  return D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
}

void CThunderBeam::AddTrailPoints(double from, uint64_t ticks) {
  for (uint64_t k = 0; k < ticks; ++k) {
    // Each tick gets its own time, counted from the start of the frame, so a slow frame still lays
    // several points along the curve instead of one long chord.
    const auto f = static_cast<float>(std::min(1.0, (from + kTrailPointPeriod * static_cast<double>(k)) / duration));
    const D3DXVECTOR3 offset = SpiralOffset(f);
    arms[0]->AddPoint(position + offset);
    arms[1]->AddPoint(position - offset);
    // Later ticks would be clamped to the same end point, so the loop stops after adding it once.
    if (f >= 1.0f) break;
  }
}

bool CThunderBeam::Crackle(double tickTime) {
  // The clamp returns exactly 1 from the duration onwards, which the comparison at the end of
  // Crackle relies on.
  const auto fraction = [this](double time) { return static_cast<float>(std::min(1.0, time / duration)); };
  // Head position now, 0.06 s ago and 0.12 s ago; each bolt runs back along the trail through
  // these, with its middle point displaced by kink.
  const D3DXVECTOR3 o0 = SpiralOffset(fraction(tickTime));
  const D3DXVECTOR3 o1 = SpiralOffset(fraction(tickTime - kCracklePeriod));
  const D3DXVECTOR3 o2 = SpiralOffset(fraction(tickTime - 2.0 * kCracklePeriod));
  const float kinkYaw = kFullTurn * DrawBelowOne();
  const float kinkPitch = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 kink = 6.0f * width * DirectionFromAngles(kinkYaw, kinkPitch);
  // Scaled relative to a beam width of 0.4, the width the planet thunder uses, where the factor is
  // 1.
  const float boltWidth = (width / 0.4f) * (0.3f + 0.9f * DrawAmount());
  const float amplitude = 2.0f + 2.0f * DrawAmount();
  const int32_t segments = velkor::truncate_to_int32(4.0f + 4.0f * DrawAmount());
  // Two bolts for each trail. The side mirrors the spiral points but not the kink, and all four
  // share the width, amplitude and segment count drawn above.
  for (const float side : {1.0f, 1.0f, -1.0f, -1.0f}) {
    auto* bolt = new CLightningVolt(position + side * o0, position + side * o1 + kink, position + side * o2,
                                    boltWidth, amplitude, segments, 0.7);
    bolt->depthTest = false;
    bolt->taper = true;
    if (!default_bolts) LoadEffectTexture(&bolt->texture, "thunder_04");
  }
  const uint32_t glowColour = cool_colors ? 0xFF6464C8 : 0xFF969632;
  float g = 0.0f;
  for (int pair = 0; pair < 5; ++pair) {
    // A random lag of up to 0.6 s times the draw spreads the glints back along the trail.
    g = fraction(tickTime - 0.6 * DrawAmount());
    // Repeats the spiral formula instead of calling SpiralOffset because the radius is varied
    // here, which scatters glints to either side of the trail.
    const float theta = kBeamQuarterTurn - 3.0f * kBeamHalfTurn * g + angle;
    const float r = (0.9f + 0.2f * DrawAmount()) * length * g;
    const double life = 0.2 + 0.1 * RandomUnit();
    const float halfSize = (1.2f + 2.4f * DrawAmount()) * width;
    const D3DXVECTOR3 offset(r * std::cos(theta), 0.0f, r * std::sin(theta));
    for (const D3DXVECTOR3& at : {position + offset, position - offset}) {
      auto made = std::make_unique<CBillboard>(WholeTextureDesc(at, halfSize, halfSize, glowColour, 0.0f),
                                               kThunderBeamLayer, life);
      if (CBillboard* glint = RegisterWithTexture(std::move(made), "ball_02")) {
        glint->alphaTrack = {MotionEnvelope1, EaseFlicker, {0.0f}, {1.0f}};
        glint->depthTest = false;
      }
    }
  }
  // g holds the value of the fifth pair only. As it lags behind tickTime, crackling can go on for
  // a random time after the trails have reached full length.
  return g == 1.0f;
}

bool CThunderBeam::Update(double dt) {
  for (int i = 0; i < 2; ++i) {
    if (arms[i] == nullptr) return false;
    if (arm_ended[i]) continue;
    // The arms are unregistered, so their time is advanced here before their own Update.
    arms[i]->elapsed += dt;
    arm_ended[i] = !arms[i]->Update(dt);
  }
  if (arm_ended[0] && arm_ended[1]) return false;
  const double from = elapsed - dt;
  if (!finished) AddTrailPoints(from, TickCount(elapsed, dt, kTrailPointPeriod));
  const D3DXVECTOR3 head = SpiralOffset(static_cast<float>(std::min(1.0, elapsed / duration)));
  // Done every frame, even without a new point, so the head moves smoothly between the 0.03 s
  // ticks. Once the duration has passed it rests at the end of the spiral.
  arms[0]->SetLastPoint(position + head);
  arms[1]->SetLastPoint(position - head);
  if (!finished) {
    const uint64_t crackles = TickCount(elapsed, dt, kCracklePeriod);
    // Stops within the frame as soon as one crackle reports the end.
    for (uint64_t k = 0; k < crackles && !finished; ++k) {
      finished = Crackle(from + kCracklePeriod * static_cast<double>(k));
    }
  }
  return true;
}

bool CThunderBeam::Draw() {
  for (int i = 0; i < 2; ++i) {
    if (arms[i] == nullptr) return false;
    if (!arm_ended[i]) arms[i]->Draw();
  }
  return true;
}

}  // namespace efEffect
