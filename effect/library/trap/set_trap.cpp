/*
 * Keeps a laid trap on the ground until it is told to end. The constructor builds three quads that
 * the trap owns, advances and draws itself, and spawns two separate flashes that the later fade
 * does not touch. SetAlive only arms the fade; Update carries it out by recolouring the quads and
 * reports the end through its return value. The disc and the other quads are told apart by their
 * layer, both when fading and when drawing.
 */
#include "effect/library/trap/set_trap.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kTrapLayer = 5;
constexpr int kDiscLayer = 6;
constexpr double kQuadLifetime = 2.0;
constexpr double kFadeTime = 0.5;
const D3DXVECTOR3 kGroundFacing(0.0f, 1.0f, 0.0f);

// Scales the alpha byte and truncates it, leaving RGB alone: 0xC8 (200) at k = 0.5 becomes 0x64
// (100). k must stay within 0 to 1, which Update ensures by capping the elapsed fade.
uint32_t FadedColor(uint32_t argb, double k) {
  const auto alpha = static_cast<uint32_t>(static_cast<double>(argb >> 24) * k);
  return (argb & 0x00FFFFFFu) | (alpha << 24);
}

void SpawnTrapFlash(const D3DXVECTOR3& position, const char* texture, float half) {
  CPrimitive* flash = SpawnFlatQuad(position, half, 0xC86464C8, 0.0f, kTrapLayer, 1.0, texture);
  if (flash == nullptr) return;
  SetEnvelope(*flash, 0.4f, 0.6f);
  DelayParticle(*flash, 1.0);
}

}  // namespace

// A quarter of the way to 0.15, at 0.0375, the result is already 0.5. It holds 1 for larger t, so
// the quads stay at full size.
float EaseRiseQuick(double t) { return t < 0.15 ? static_cast<float>(std::sqrt(t / 0.15)) : 1.0f; }

CSetTrap::CSetTrap(const D3DXVECTOR3& position, float scale)
    : CEffect(kTrapLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert) {
  const struct {
    const char* texture;
    int layer;
    uint32_t color;
    float half;
  } kQuads[] = {{"circle_02", kDiscLayer, shadow_color, scale},
                {"s_spiderweb", kTrapLayer, web_color, 0.8f * scale},
                {"circle_17", kTrapLayer, web_color, 1.2f * scale}};
  // The disc comes first and Draw follows this order, so the web and ring are drawn over the
  // darkened ground.
  for (const auto& q : kQuads) {
    auto quad = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, q.color, 0.0f), q.layer, false,
                                             kGroundFacing, kQuadLifetime);
    LoadEffectTexture(&quad->texture, q.texture);
    SetSizeTrack(*quad, EaseRiseQuick, q.half, q.half);
    quads.push_back(std::move(quad));
  }
  SpawnTrapFlash(position, "s_spiderweb", 0.8f * scale);
  SpawnTrapFlash(position, "circle_17", 1.2f * scale);
  PlayEffectSound("ef109b", 100);
  PlayEffectSound("ef075", 100);
  // Starts 1.0 s late, together with the flashes.
  PlayEffectSound("ef107", 100, 1.0);
}

void CSetTrap::SetAlive(int level) {
  // A non-zero fade_duration doubles as the mark that the fade is running, so it is set once and
  // not cleared.
  if (level == 0 && fade_duration == 0.0) fade_duration = kFadeTime;
}

bool CSetTrap::Update(double dt) {
  const double step = GatedStep(*this, dt);
  const bool fading = fade_duration > 0.0;
  if (fading) fade_elapsed = std::min(fade_duration, fade_elapsed + step);
  for (const auto& quad : quads) {
    if (quad == nullptr) continue;
    if (fading) {
      // Works from the stored base colour, not the quad's current one, so the fade does not
      // compound over updates. At 0.25 s of 0.5 s the web's alpha goes from 200 to 100 and the
      // disc's from 100 to 50.
      const uint32_t faded =
          FadedColor(quad->layer == kDiscLayer ? shadow_color : web_color, 1.0 - fade_elapsed / fade_duration);
      quad->desc.color = faded;
      quad->color = faded;
      quad->alpha = static_cast<float>(faded >> 24) / 255.0f;
    }
    // The quads are on no effect list, so the trap moves their clocks itself. The result of their
    // Update is ignored: they stay until the trap is deleted, even past kQuadLifetime.
    quad->elapsed += step;
    quad->Update(step);
  }
  return !(fading && fade_elapsed >= fade_duration);
}

bool CSetTrap::Draw() {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3D_SetTransform(D3DTS_WORLD, &identity);
  for (const auto& quad : quads) {
    if (quad == nullptr) continue;
    if (quad->layer != kDiscLayer) {
      quad->Draw();
      continue;
    }
    // Destroyed in reverse: the destination blend is restored first.
    const velkor::graphic::given_state_guard_t<D3DRS_SRCBLEND> source(D3DBLEND_ZERO);
    // With a zero source factor only the darkened background remains: a source channel of 0.25
    // leaves 75 % of what was there. Both guards end with this pass of the loop, so the next quad
    // gets the earlier blend back.
    const velkor::graphic::dest_blend_guard_t destination(D3DBLEND_INVSRCCOLOR);
    quad->Draw();
  }
  return true;
}

}  // namespace efEffect
