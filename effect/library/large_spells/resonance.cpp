/*
 * Spawns coloured ground pulses, white flashes and a burst from particles that run on their own
 * once made. Only the pulses need a controller, CResonance, whose tick counter is both the colour
 * index and the end condition. The flash and burst functions create their parts in a single call
 * and stagger them with start delays. The arms return null, since the caller has nothing to hold.
 */
#include "effect/library/large_spells/resonance.h"

#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/library/auras/magic_square.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kResonanceLayer = 5;
constexpr double kPulsePeriod = 0.09;
// Longer than four pulse periods, so up to about five pulses are visible together.
constexpr double kPulseLife = 0.4;
// Applied to the palette's alpha of 200, this gives the tube 125.
constexpr float kTubeAlpha = 0.625f;

// The tube of a pulse; true when its mesh was built (it is made, and ends with its life, either way).
bool SpawnResonanceTube(const D3DXVECTOR3& position, float s, float theta, uint32_t colour) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.4f * s, 0.3f * s, 0.4f * s);
  desc.angle = theta;
  desc.colourA = desc.colourB = colour;
  // The texture window is four wide and one high, so the texture repeats four times across the
  // tube's width.
  const float window[4] = {0.0f, 0.0f, 4.0f, 1.0f};
  std::copy(window, window + 4, desc.window);
  auto tube = std::make_unique<CEffectModel>(desc, kResonanceLayer, kPulseLife);
  // Only the starting colour of the A end is made transparent, so the tube fades out towards that
  // end while the B end keeps its alpha.
  tube->start.colourA = WithAlpha(tube->start.colourA, 0);
  const bool built = tube->model.CreateCylinder(24, 1.3f, 1.0f);
  if (built) {
    LoadEffectTexture(&tube->texture, "effect01");
    // The tube widens fivefold, from 0.4 to 2 times s, while its height scale drops from 0.3 to
    // 0.1, so it flattens as it spreads. The turn below is 9 degrees from the random starting
    // angle.
    tube->scaleTrack = {MotionLerp3, EaseLinear, {2.0f * s, 0.1f * s, 2.0f * s}, {}};
    tube->angleTrack = {MotionLerp1, EaseLinear, {theta + 0.157079637f}, {}};
    tube->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
  }
  tube.release();
  return built;
}

}  // namespace

uint32_t ResonanceColour(int index) {
  constexpr uint32_t kPalette[kResonancePulses] = {0xC8C83232, 0xC8C86432, 0xC8969632, 0xC832C832,
                                                   0xC86464C8, 0xC83232C8, 0xC8643296};
  // The double remainder also maps negative indices into the palette: 7 gives 0, and -1 gives -1 +
  // 7 = 6.
  return kPalette[((index % kResonancePulses) + kResonancePulses) % kResonancePulses];
}

CResonance::CResonance(const D3DXVECTOR3& positionIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppendOnOverlay),
      position(positionIn),
      size(sizeIn) {}

bool CResonance::Update(double dt) {
  const uint64_t pulses = TickCount(elapsed, dt, kPulsePeriod);
  // A long frame may be due several pulses at once. The test on tick caps them: with five done and
  // four due, only two more are spawned.
  for (uint64_t i = 0; i < pulses && tick < kResonancePulses; ++i) {
    const uint32_t from = ResonanceColour(tick);
    const uint32_t to = ResonanceColour(tick + 1);
    const float s = size;
    CPrimitive* ring = SpawnGroundCircle(position, kPulseLife, 0.4f * s * 1.6f, 2.0f * s * 1.6f, from, kResonanceLayer);
    const float theta = DrawAmount() * 6.28318548f;
    float_color_t fadedFrom = UnpackColor(from);
    // Index 3 is alpha, so the hue stays as it is.
    fadedFrom[3] *= kTubeAlpha;
    const bool tubeBuilt = SpawnResonanceTube(position, s, theta, PackColor(fadedFrom));
    if (ring != nullptr) {
      float_color_t target = UnpackColor(to);
      // The ring fades to the tube's alpha only when there is a tube to match. Without one it
      // keeps the palette alpha of 200 to the end.
      if (tubeBuilt) target[3] *= kTubeAlpha;
      ring->colorTrack = {MotionLerp4, EaseLinear, {target[0], target[1], target[2], target[3]}, {}};
    }
    // Counted even when the ring or the tube could not be made, so the controller still ends after
    // seven pulses.
    ++tick;
  }
  return tick < kResonancePulses;
}

void SpawnTripleFlash(const D3DXVECTOR3& position, float size) {
  for (int i = 0; i < 3; ++i) {
    // The discs start at 0, 0.043 and 0.087 s and the rings at 0.104, 0.147 and 0.191 s. With
    // lives of 0.13 s, neighbours overlap and the last one is gone at about 0.32 s.
    const struct {
      const char* texture;
      uint32_t colour;
      double delay;
    } flashes[] = {{"circle_02", 0xFFFFFFFF, 0.043333333 * i}, {"circle_11", 0xA0FFFFFF, 0.104 + 0.043333333 * i}};
    for (const auto& flash : flashes) {
      CBillboard* quad =
          SpawnFlashQuad(WholeTextureDesc(position, size, size, flash.colour, 0.0f), 0.13, flash.texture);
      if (quad == nullptr) continue;
      SetEnvelope(*quad, 0.2f, 0.9f);
      DelayParticle(*quad, flash.delay);
    }
  }
}

void SpawnResonanceBurst(const D3DXVECTOR3& position, float size, double startDelay) {
  // The shared base delay. Waves, flashes, sparks, arcs and sounds are all offset from d, so the
  // burst can be moved in time as a whole.
  const double d = startDelay + 0.1;
  for (int i = 0; i < 2; ++i) {
    CEffectModel* wave = SpawnCylinderWaveNoZ(position, 0x506464C8, 2.0f * size, 0x64969632, 1.0f, 0.4);
    if (wave != nullptr) wave->elapsed = -(d + 0.07 * i);
  }
  for (int i = 0; i < 2; ++i) {
    // Starts at zero size; the size track below opens it to 1.4 times the size.
    CBillboard* flash = SpawnFlashQuad(WholeTextureDesc(position, 0.0f, 0.0f, 0xC8A0A032, 0.0f), 0.2, "hit1");
    if (flash == nullptr) continue;
    SetSizeTrack(*flash, EaseSqrt, 1.4f * size, 1.4f * size);
    SetEnvelope(*flash, 0.0f, 0.7f);
    DelayParticle(*flash, d + 0.05 * i);
  }
  SpawnHitSparkBurst(position, 0xC8FFD700, 0.1f, 0.7f * size, 1.0, d);
  // The lightning ball: thirty short arcs thrown around the point.
  SpawnHitCrackle(position, 0.6f * size, d, 0.1);
  PlayEffectSound("ef044", 100, d);
  PlayEffectSound("ef048", 100, d);
}

namespace {

CEffect* ResonanceBurstArm(const SEffectRequest& request) {
  // Two bursts layered by delay alone: with the built-in 0.1 s their parts begin at 0.1 s and 0.25
  // s.
  SpawnResonanceBurst(request.position, request.scale, 0.0);
  SpawnResonanceBurst(request.position, request.scale, 0.15);
  return nullptr;
}

CEffect* TripleFlashArm(const SEffectRequest& request) {
  SpawnTripleFlash(request.position, request.scale);
  return nullptr;
}

CEffect* ResonanceArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  // Not kept here: the effect runs by itself until its Update returns false.
  std::make_unique<CResonance>(p, request.scale).release();
  for (int i = 0; i < 2; ++i) {
    CPrimitive* flash = SpawnPrimitive("circle_11", p, 0.4, 4.0f * request.scale, 0x64FFFFFF, nullptr);
    if (flash != nullptr) DelayParticle(*flash, 0.08 * i);
  }
  for (const char* name : {"ef109", "ef805", "se910", "se911", "ef060", "ef073"}) PlayEffectSound(name, 100);
  return nullptr;
}

constexpr library_arm_t kResonanceArms[] = {{581, TripleFlashArm}, {585, ResonanceArm}, {586, ResonanceBurstArm}};

}  // namespace

bool RegisterResonanceArms(CEffectArmTable& arms) { return RegisterArmList(arms, kResonanceArms); }

}  // namespace efEffect
