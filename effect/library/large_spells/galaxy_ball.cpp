/*
 * Charges a spinning galaxy disc above the target and then strikes the ground round it with
 * lightning. LaunchGalaxyBall lays out the whole spell in one call, giving the motes, glow, waves
 * and strikes start delays derived from the charge time. CGalaxyBall is the part that needs
 * updates: it makes its disc just after its clock starts and throws bolts until shortly before the
 * disc fades. A blue flag picks the colours, the textures of the strike bolts and the look of the
 * thunder balls.
 */
#include "effect/library/large_spells/galaxy_ball.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kGalaxyLayer = 5;
// The launcher sets the ball's clock back after construction, so the disc waits for this moment
// instead of being made in the constructor.
constexpr double kDiscMoment = 0.01;
constexpr float kQuarterPi = 0.78539819f;
constexpr float kGalaxyPi = 3.14159274f;
const D3DXVECTOR3 kGalaxyUp(0.0f, 1.0f, 0.0f);

struct galaxy_colours_t {
  uint32_t motes;
  uint32_t glow;
  uint32_t wave1;
  uint32_t wave2;
};

galaxy_colours_t GalaxyColours(bool blue) {
  if (blue) return {0xB46450DC, 0xF06464C8, 0xC84B4BDC, 0xC8644B96};
  return {0xB4C8B450, 0xA0969632, 0xC8DC644B, 0xC8964B4B};
}

// A bolt from `from` through `bend` to `to`, its jitter and segment count drawn in that order.
void SpawnGalaxyBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& bend, const D3DXVECTOR3& to, float width,
                     float jitterScale, double lifetime, bool blue, double delay) {
  const float jitter = (1.8f + 0.4f * DrawAmount()) * jitterScale;
  // Draws a non-negative integer and reduces it to 4 to 7 segments.
  const int32_t count = 4 + velkor::draw_uniform_int({0, 2147483647}) % 4;
  auto bolt = std::make_unique<CLightningVolt>(from, bend, to, width, jitter, count, lifetime);
  bolt->taper = true;
  // Golden bolts replace the texture; blue ones keep what the constructor gave them.
  if (!blue) LoadEffectTexture(&bolt->texture, "thunder_04");
  if (delay != 0.0) bolt->elapsed = -delay;
  bolt.release();
}

// `grow` multiplies the ball's size. `turns` counts in units of 4 pi, so 1.0 is two full turns, a
// negative value spins the other way and 0 leaves the layer still.
struct disc_layer_t {
  const char* texture;
  int layer;
  uint32_t blue;
  uint32_t golden;
  float grow;
  float turns;
};

constexpr disc_layer_t kDiscLayers[] = {
    {"circle_02", 2, 0xC8000000, 0xC8000000, 1.0f, 0.0f},
    {"galaxy01", 5, 0xB46464C8, 0xB4FFD700, 0.8f, 1.0f},
    {"galaxy01", 5, 0xB4643296, 0xA0C86432, 1.0f, -0.8f},
    {"galaxy01", 5, 0xB43232C8, 0x8C969632, 1.2f, 0.6f},
};

}  // namespace

CGalaxyBall::CGalaxyBall(double durationIn, const D3DXVECTOR3& centreIn, float sizeIn, bool blueIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      centre(centreIn),
      size(sizeIn),
      blue(blueIn) {}

// Bolts stop 0.2 s before the disc starts to fade, which leaves their 0.4 s lives to run into the
// fade.
bool CGalaxyBall::Update(double dt) {
  if (elapsed >= kDiscMoment && elapsed - dt < kDiscMoment) SpawnDisc();
  if (elapsed < fadeStart * duration - 0.2) Crackle(dt);
  return elapsed < duration;
}

void CGalaxyBall::SpawnDisc() {
  for (int i = 0; i < 4; ++i) {
    const disc_layer_t& disc = kDiscLayers[i];
    // Layers start 45 degrees apart, so the three copies of the same texture do not line up.
    const float rotation = static_cast<float>(i) * kQuarterPi;
    CBillboard* quad = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(centre, 0.0f, 0.0f, blue ? disc.blue : disc.golden, rotation),
                                     disc.layer, duration),
        disc.texture);
    if (quad == nullptr) continue;
    quad->sizeTrack = {MotionLerp2Until, EaseLinear, {size * disc.grow, size * disc.grow}, {growFraction}};
    if (disc.turns != 0.0f) {
      quad->rotationTrack = {MotionLerp1, EaseLinear, {rotation + 4.0f * kGalaxyPi * disc.turns}, {}};
    }
    SetEnvelope(*quad, 0.0f, fadeStart);
    quad->depthTest = false;
    // The frame that crosses kDiscMoment may be well past it; copying the clock keeps the layers
    // in step with the ball, and they end together.
    quad->elapsed = elapsed;
  }
}

// Bolts grow longer and more frequent as the disc grows: u runs from 0 to 1 over the growth, then
// stays at 1. For a size of 5, z goes from 0.25 to 1.75 while the interval shrinks from 0.3 s to
// 0.15 s.
void CGalaxyBall::Crackle(double dt) {
  const float u = std::min(1.0f, static_cast<float>(elapsed / (growFraction * duration)));
  const float z = (0.05f + 0.3f * u) * size;
  const double interval = 0.3 - 0.15 * u;
  const uint64_t ticks = TickCount(elapsed, dt, interval);
  for (uint64_t tick = 0; tick < ticks; ++tick) {
    for (int m = 0; m < 3; ++m) {
      const D3DXVECTOR3 w = RandomUnitVector();
      const D3DXVECTOR3 from = centre + 0.5f * z * w;
      const D3DXVECTOR3 to = centre + 2.2f * z * w;
      // The bend is the exact midpoint, so the bolt's crookedness comes from its jitter alone. The
      // first of the three is twice as wide as the others.
      SpawnGalaxyBolt(from, (from + to) / 2.0f, to, m == 0 ? z : 0.5f * z, z, 0.4, blue, 0.0);
    }
  }
}

void LaunchGalaxyBall(const D3DXVECTOR3& position, bool blue, float s, double chargeTime) {
  const double d = chargeTime;
  const galaxy_colours_t colours = GalaxyColours(blue);
  const D3DXVECTOR3 c = position + D3DXVECTOR3(0.0f, 12.0f, 0.0f);
  // For a charge time of 3 s the ball appears at 0.7 s and the strike comes at 2.7 s; the ball,
  // living the full 3 s, ends at 3.7 s.
  const double ballDelay = 0.7 * d / 3.0;
  const double strikeTime = 0.9 * d;

  for (int i = 0; i < 100; ++i) {
    const D3DXVECTOR3 w = RandomUnitVector();
    const float r = (5.0f + 2.5f * DrawAmount()) * s;
    const float q = (0.3f + 0.3f * DrawAmount()) * s;
    CBillboard* mote = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(c + r * w, q, q, colours.motes, 0.0f), kGalaxyLayer, ballDelay),
        "ball_05");
    if (mote == nullptr) continue;
    mote->positionTrack = {MotionLerp3, EaseSquare, {c.x, c.y, c.z}, {}};
    SetEnvelope(*mote, 0.2f, 0.98f);
    mote->depthTest = false;
    // The last mote starts at 0.66 d and lives ballDelay, so it reaches the centre at about 0.893
    // d, just ahead of the strike at 0.9 d.
    DelayParticle(*mote, i * d / 150.0);
  }

  // This glow lies flat at the target's own height, 12 below the ball, and shares the ball's start
  // and lifetime.
  CPrimitive* glow = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, colours.glow, 0.0f), kGalaxyLayer, false,
                                   kGalaxyUp, d),
      "ball_05");
  if (glow != nullptr) {
    glow->sizeTrack = {MotionLerp2Until, EaseLinear, {7.5f * s, 7.5f * s}, {0.6f}};
    SetEnvelope(*glow, 0.6f, 0.98f);
    DelayParticle(*glow, ballDelay);
  }

  CGalaxyBall* ball = std::make_unique<CGalaxyBall>(d, c, 5.0f * s, blue).release();
  ball->elapsed = -ballDelay;

  for (int k = 0; k < 3; ++k) {
    CEffectModel* wave = SpawnCylinderWaveNoZ(c, colours.wave1, 32.0f * s, colours.wave2, 0.3f, 0.5);
    if (wave != nullptr) wave->elapsed = -(strikeTime + 0.05 * k);
  }
  // Halves the alpha and leaves the colour alone: 0xF06464C8 becomes 0x786464C8. The mask drops
  // the colour bits that the shift moves.
  const uint32_t halfGlow = ((colours.glow >> 1) & 0x7F000000u) | (colours.glow & 0x00FFFFFFu);
  for (uint32_t lines : {0x78FFFFFFu, halfGlow}) {
    std::make_unique<CConcentrate>(&c, lines, kGalaxyLayer, 0.15, 0.005, 24.0f * s, 0.2f).release()->elapsed =
        -strikeTime;
  }

  // Two thirds of the glow's alpha, worked out on the byte before it is shifted back: 240 gives
  // 160, and 160 gives 106.
  const uint32_t ringColour = (((colours.glow >> 24) * 4 / 6) << 24) | (colours.glow & 0x00FFFFFFu);
  // Sixteen strikes on two circles of radius 10 and 20, eight on each at 45 degree steps, the
  // outer ones turned by 22.5 degrees to fall between the inner. These distances do not follow s,
  // unlike the widths and sizes.
  for (int j = 0; j < 8; ++j) {
    for (int k = 0; k < 2; ++k) {
      // One time serves the bolts, ring and thunder ball of a strike, so they appear together,
      // while the strikes themselves scatter over 0.2 s.
      const double t = strikeTime + 0.2 * RandomUnit();
      const float a = (static_cast<float>(j) + 0.5f * static_cast<float>(k)) * kGalaxyPi / 4.0f;
      const float rho = k == 0 ? 10.0f : 20.0f;
      const D3DXVECTOR3 ground = position + D3DXVECTOR3(rho * std::cos(a), 0.0f, rho * std::sin(a));
      // Bending straight above the strike point sends the bolt outward from the ball first and
      // then down.
      const D3DXVECTOR3 bend = ground + D3DXVECTOR3(0.0f, 8.4f, 0.0f);
      for (int m = 0; m < 3; ++m) {
        SpawnGalaxyBolt(c, bend, ground, m == 0 ? 1.5f * s : 0.75f * s, 1.5f * s, 0.7, blue, t);
      }
      CBillboard* ring = SpawnBillboard("circle_11", ground, 0.7, 9.0f * s, ringColour, kGalaxyLayer);
      if (ring != nullptr) DelayParticle(*ring, t);
      CThunderBall* ball = CThunderBall::Create(ground, 9.0f * s, 1.2f * s, blue, 1.1);
      if (ball != nullptr) ball->elapsed = -t;
    }
  }

  for (const char* name : {"ef075", "ef104", "ef077"}) PlayEffectSound(name, 100);
  PlayEffectSound("ef940", 100, ballDelay + 0.1);
  for (const char* name : {"ef146b", "ef930", "ef931", "ef933"}) PlayEffectSound(name, 100, strikeTime);
}

namespace {

// The blue variant charges for 3 s and the golden one for 2 s, and the delays in the launcher
// stretch with that.
template <bool Blue>
CEffect* GalaxyBallArm(const SEffectRequest& request) {
  LaunchGalaxyBall(request.position, Blue, request.scale, Blue ? 3.0 : 2.0);
  return nullptr;
}

constexpr library_arm_t kGalaxyBallArms[] = {{424, GalaxyBallArm<true>}, {665, GalaxyBallArm<false>}};

}  // namespace

bool RegisterGalaxyBallArms(CEffectArmTable& arms) { return RegisterArmList(arms, kGalaxyBallArms); }

}  // namespace efEffect
