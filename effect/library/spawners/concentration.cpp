/*
 * Runs a timed emitter: each update works out how many emission intervals have passed, spawns one
 * randomised streak for each, then reports whether the duration still runs. The streaks are
 * particles of their own, handed to their layer's manager, while the controller holds the two
 * textures they use from construction to destruction.
 */
#include "effect/library/spawners/concentration.h"

#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/tick_count.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kControllerLayer = 16;

void Hold(SEffectResources& held, const char* name) {
  D3DTexture* texture = nullptr;
  if (LoadEffectTexture(&texture, name)) held.textures.push_back(texture);
}

}  // namespace

CConcentrate::CConcentrate(const D3DXVECTOR3* positionIn, uint32_t colorIn, int lineLayerIn, double durationIn,
                           double emitIntervalIn, float lineLengthIn, float lineWidthIn)
    : CEffect(kControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      emitInterval(emitIntervalIn),
      position(*positionIn),
      lineLength(lineLengthIn),
      lineWidth(lineWidthIn),
      color(colorIn),
      lineLayer(lineLayerIn) {
  Hold(held, "ball_03");
  Hold(held, "ball_05");
}

CConcentrate::~CConcentrate() { DestroyEffectResources(held); }

bool CConcentrate::Update(double dt) {
  // An interval of 0 means no emission and must not reach TickCount as a step.
  if (emitInterval != 0.0) {
    const uint64_t due = TickCount(elapsed, dt, emitInterval);
    // A long frame emits several streaks at once, so the rate does not hang on the frame rate.
    for (uint64_t i = 0; i < due; ++i) EmitStreak();
  }
  return elapsed < duration;
}

void CConcentrate::EmitStreak() {
  const double lifetime = 0.5 + 0.4 * DrawAmount();
  const float rotation = kFullTurn * DrawAmount();
  const uint32_t word = velkor::random_u32();
  // Multiplying before dividing keeps the precision: an alpha of 255 gives 200 to 254, and 0 stays
  // 0.
  const uint32_t alpha = (color >> 24) * (200 + word % 55) / 255;
  const float pivot = 1.1f + 0.7f * DrawAmount();
  const float fullWidth = (0.5f + 0.5f * DrawAmount()) * lineWidth;
  // At most the final width, so a streak does not get thinner while it lengthens from 0.
  const float startWidth = DrawAmount() * fullWidth;
  SBillboardDesc desc = WholeTextureDesc(position, startWidth, 0.0f, (color & 0x00FFFFFFu) | (alpha << 24), rotation);
  desc.pivotY = pivot;
  auto streak = std::make_unique<CBillboard>(desc, lineLayer, lifetime);
  const char* texture = (velkor::random_u32() & 1u) != 0 ? "ball_05" : "ball_03";
  // The pointer is released only after the manager took it; on refusal the unique_ptr deletes the
  // streak.
  if (CVertexMgr::AddWithTexture(texture, streak.get()) == nullptr) return;
  CBillboard* registered = streak.release();
  SetSizeTrack(*registered, EaseSqrt, fullWidth, (0.5f + 0.5f * DrawAmount()) * lineLength);
  SetEnvelope(*registered, 0.0f, 0.6f);
  registered->depthTest = false;
}

}  // namespace efEffect
