/*
 * Builds a burst from a controller that draws nothing itself and creates short-lived parts from
 * its own clock. Its update turns elapsed time into a number of pillars and streaks due, and the
 * streak count decides when it ends. Parts already created run on by their own tracks, so they
 * outlive the controller by up to 0.3 s. The launch functions either start one burst with sounds,
 * or stack silent, delayed bursts and play the sounds themselves.
 */
#include "effect/library/auras/upper.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr double kPillarPeriod = 0.05;
constexpr double kStreakPeriod = 0.005;
constexpr double kPartLifetime = 0.3;
constexpr int kStreakCount = 60;
constexpr int kRainbowLayer = 5;
constexpr float kPillarTurn = 0.15707963f;

constexpr uint32_t kRainbow[] = {0xc83232, 0xc86432, 0x969632, 0x32c832, 0x5fbeff, 0x3232c8, 0x643296};
constexpr int kRainbowSize = 7;

// Never reset: each new burst goes on from where the last one left the cycle.
int pillarRainbowIndex = 0;
// Kept apart from the pillar index, so the two kinds of part step through the colours
// independently.
int streakRainbowIndex = 0;

// Replaces the colour when its red, green and blue are all zero and the layer is 5, keeping the
// alpha: 0xc8000000 at index 0 becomes 0xc8c83232. The caller's index moves on only when a rainbow
// colour is taken.
uint32_t RainbowOr(uint32_t color, int layer, int& index) {
  if (layer != kRainbowLayer || (color & 0x00FFFFFFu) != 0) return color;
  const uint32_t rgb = kRainbow[index];
  index = (index + 1) % kRainbowSize;
  return (color & 0xFF000000u) | rgb;
}

// A burst built without its constructor's sounds, starting `delay` seconds late.
void DelayedUpper(const D3DXVECTOR3& position, float scale, uint32_t color, float rise, double delay) {
  auto upper = std::make_unique<CUpper>(position, scale, color, rise, false, 2);
  // Must follow construction and come before the first update; the burst's clock then has to climb
  // from -delay to zero before parts fall due.
  upper->elapsed = -delay;
  // The constructor has already listed the effect, so the pointer is given up here, not deleted.
  upper.release();
}

void DarkTriple(const D3DXVECTOR3& position, float scale, uint32_t color, float rise) {
  for (int i = 0; i < 3; ++i) {
    // Layer 2 keeps this burst truly black; on layer 5 the same colour would turn into the
    // rainbow.
    DelayedUpper(position, scale, 0xc8000000, rise, 0.3 * i);
    DelayedUpper(position, scale, color, rise, 0.3 * i);
  }
  // Played once for all three waves, which start at 0, 0.3 and 0.6 s.
  PlayEffectSound("ef026", 100);
  PlayEffectSound("ef098", 100);
}

void UpperWithSounds(const D3DXVECTOR3& position, float scale, uint32_t color) {
  std::make_unique<CUpper>(position, scale, color, 1.0f, true, 5).release();
}

}  // namespace

CUpper::CUpper(const D3DXVECTOR3& positionIn, float scaleIn, uint32_t colorIn, float riseIn, bool playSounds,
               int layerIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      color(colorIn),
      rise(riseIn == 0.0f ? 1.0f : riseIn),
      layer_of_parts(layerIn) {
  if (!playSounds) return;
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef109", 100);
  PlayEffectSound("ef802", 100);
}

void CUpper::SetPosition(const D3DXVECTOR3& positionIn) { position = positionIn; }

bool CUpper::Update(double dt) {
  // Pillars are handled before streaks because the streak loop can leave the function, which would
  // lose pillars due in the same update.
  const uint64_t pillars = TickCount(elapsed, dt, kPillarPeriod);
  for (uint64_t i = 0; i < pillars; ++i) SpawnPillar();
  const uint64_t streaks = TickCount(elapsed, dt, kStreakPeriod);
  for (uint64_t i = 0; i < streaks; ++i) {
    SpawnStreak();
    // Ends in the middle of a batch if need be, so a long frame can't produce more than 60
    // streaks.
    if (++spawned == kStreakCount) return false;
  }
  return true;
}

void CUpper::SpawnPillar() {
  uint32_t c = RainbowOr(color, layer_of_parts, pillarRainbowIndex);
  // Pillars are drawn at 80 % of the burst's alpha: 200 becomes 160.
  c = (c & 0x00FFFFFFu) | (static_cast<uint32_t>(static_cast<float>(c >> 24) * 0.8f) << 24);
  const float s = scale;
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.7f * s, 4.0f * s * rise, 0.7f * s);
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = c;
  desc.colourB = c;
  desc.window[2] = 3.0f;
  desc.window[3] = 1.0f;
  CEffectModel* pillar = std::make_unique<CEffectModel>(desc, layer_of_parts, kPartLifetime).release();
  if (!pillar->model.CreateCylinder(12, 1.5f, 1.0f)) return;
  LoadEffectTexture(&pillar->texture, "effect09");
  // Cleared after construction and on one of the two colours, so the pillar blends from
  // transparent at one to full colour at the other.
  pillar->start.colourA &= 0x00FFFFFFu;
  // Widens from 0.7 to 1 times the scale while the height drops to zero. At scale 2 and rise 1 it
  // goes from 1.4 wide and 8 high to 2 wide and flat.
  pillar->scaleTrack = {MotionLerp3, EaseLinear, {s, 0.0f, s}, {}};
  pillar->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + kPillarTurn}, {}};
  pillar->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.6f}};
  // The cylinder is open to view, so its inner wall has to be drawn as well.
  pillar->cull = false;
}

void CUpper::SpawnStreak() {
  const float s = scale;
  const float r = (0.4f * DrawAmount() + 0.4f) * s;
  const float k = 0.7f * DrawAmount() + 0.3f;
  const float a = kFullTurn * DrawBelowOne();
  // k keeps the start between 0.3 and 1 times the scale from the centre, leaving the middle free
  // of streaks.
  const D3DXVECTOR3 p = position + D3DXVECTOR3(k * s * std::cos(a), 0.0f, k * s * std::sin(a));
  const uint32_t c = RainbowOr(color, layer_of_parts, streakRainbowIndex);
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(p, 0.6f * r, 2.0f * r, c, 0.0f), layer_of_parts, false,
                                           D3DXVECTOR3(0.0f, 1.0f, 0.0f), kPartLifetime);
  CPrimitive* streak = RegisterWithTexture(std::move(made), "ball_02");
  // A point on the same bearing, a quarter further out and higher up; together with p it sets the
  // direction of flight. It reuses k and a so that the streak moves straight outwards.
  const D3DXVECTOR3 q = position + D3DXVECTOR3(1.25f * k * s * std::cos(a), (0.5f * DrawAmount() + 1.0f) * s * rise,
                                               1.25f * k * s * std::sin(a));
  if (streak == nullptr) return;
  // The flight covers three times the step from p to q. With scale 1, rise 1 and k = 0.8 the
  // radius goes from 0.8 through 1.0 to 1.4, and the height reaches 3 to 4.5.
  const D3DXVECTOR3 end = p + (q - p) * 3.0f;
  streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  const D3DXVECTOR3 flight = end - p;
  // The upright axis given at construction is replaced by the unit flight direction, so the quad's
  // long side lies along its path while it turns about that axis to face the camera.
  D3DXVec3Normalize(&streak->axis, &flight);
  streak->alignToAxis = true;
  streak->faceCameraAroundAxis = true;
  SetEnvelope(*streak, 0.2f, 0.8f);
}

void SpawnUpperOrange(const D3DXVECTOR3& position, float scale) { UpperWithSounds(position, scale, 0xc8c85032); }
void SpawnUpperRed(const D3DXVECTOR3& position, float scale) { UpperWithSounds(position, scale, 0xc8c83232); }
void SpawnUpperWhite(const D3DXVECTOR3& position, float scale) { UpperWithSounds(position, scale, 0xc8ffffff); }

void SpawnUpperDarkTriple(const D3DXVECTOR3& position, float scale) {
  DarkTriple(position, scale, 0xc8c85032, 1.0f);
}

// The low rise flattens both the pillars' height and the streaks' climb, but leaves their spread
// unchanged.
void SpawnUpperDarkTripleLow(const D3DXVECTOR3& position, float scale) {
  DarkTriple(position, scale, 0xc8c83232, 0.3f);
  PlayEffectSound("sb022", 100);
  PlayEffectSound("sb023", 100);
}

}  // namespace efEffect
