/*
 * Throws blood drops out from a point. SpawnDrops gives each drop a random size and angle and asks
 * a callback for its row of frames; SpawnBloodSprite builds and registers the sprite. Registration
 * can yield null, so the tracks are set only after a check.
 */
#include "effect/library/elements/blood_splash.h"

#include <memory>

#include "effect/billboard/sprite_billboards.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/held_sheet.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kDropCount = 12;
constexpr double kBloodLifetime = 0.5;
// The first cells of the sheet's rows 0, 1 and 3.
constexpr int32_t kCentreRow = 0;
constexpr int32_t kDropRowA = 4;
constexpr int32_t kDropRowB = 12;

CBBSprite* SpawnBloodSprite(const SBillboardDesc& desc, int32_t firstFrame, float finalHalfSize) {
  auto made = std::make_unique<CBBSprite>(desc, kSmokeLayer, kBloodLifetime);
  // The sheet is set while the sprite is still owned here; the next line hands ownership over and
  // leaves a plain pointer.
  made->sheet = HoldLastSheet(kBloodLifetime, 4, 4, 4, firstFrame, EaseLinear);
  CBBSprite* sprite = RegisterWithTexture(std::move(made), "blood_00");
  if (sprite == nullptr) return nullptr;
  sprite->depthTest = false;
  SetSizeTrack(*sprite, EaseLinear, finalHalfSize, finalHalfSize);
  SetEnvelope(*sprite, 0.1f, 0.8f);
  return sprite;
}

// Twelve drops thrown out along their rotated axes; `rowOf` picks each drop's row of frames.
void SpawnDrops(const D3DXVECTOR3& position, float scale, int32_t (*rowOf)(int drop)) {
  for (int i = 0; i < kDropCount; ++i) {
    // A draw of 0.5 gives h = 0.45 * scale, and the drop grows to twice that, 0.9 * scale.
    const float h = (0.3f + 0.3f * DrawAmount()) * scale;
    SBillboardDesc desc = WholeTextureDesc(position, h, h, 0xFFFFFFFF, kFullTurn * DrawAmount());
    desc.pivotY = 0.9f;
    CBBSprite* drop = SpawnBloodSprite(desc, rowOf(i), 2.0f * h);
    if (drop == nullptr) continue;
    // The pivot starts at 0.9 and the track carries 1.1, which slides the drop along its own axis.
    drop->pivotTrack = {MotionLerp2, EaseLinear, {0.0f, 1.1f}, {}};
    // Drop 11 starts last, 0.055 after drop 0.
    DelayParticle(*drop, 0.005 * i);
  }
}

}  // namespace

void SpawnBloodSplash(const D3DXVECTOR3& position, float scale) {
  SpawnDrops(position, scale, [](int drop) { return drop % 4 == 0 ? kDropRowA : kDropRowB; });
}

void SpawnBloodBurst(const D3DXVECTOR3& position, float scale) {
  SpawnDrops(position, scale, [](int drop) { return drop % 2 == 0 ? kDropRowA : kDropRowB; });
  const float half = 0.9f * scale;
  // The result can be null and is not used, since the centre splash needs no delay or pivot track.
  SpawnBloodSprite(WholeTextureDesc(position, half, half, 0xFFFFFFFF, 0.0f), kCentreRow, 1.8f * scale);
}

}  // namespace efEffect
