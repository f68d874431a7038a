/*
 * Keeps a trail in three parallel arrays (points, ages and u), where entries 0 to last run from
 * oldest to newest. AddPoint and SetLastPoint feed them, Update ages the points and scrolls their
 * u, and Draw hands them to DrawScreenRibbon with a callback that supplies each point's look. Head
 * billboards advance with the beam and are drawn after the ribbon. An expired point keeps its
 * place until a full trail pushes it out.
 */
#include "effect/beam/effect_beam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/lightning/screen_ribbon.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kBeamLayer = 5;
constexpr float kInnerHeadScale = 0.75f;

// The alpha byte of `argb` times min(1, 2h), truncated.
uint32_t FadedColour(uint32_t argb, double h) {
  // Alpha stays whole until h falls below one half: alpha 128 with h = 0.25 becomes 128 * 0.5 =
  // 64.
  const double factor = std::min(1.0, 2.0 * h);
  const double alpha = static_cast<double>(argb >> 24) * factor;
  const uint32_t byte = alpha > 0.0 ? static_cast<uint32_t>(alpha) : 0u;
  return (argb & 0x00FFFFFFu) | (byte << 24);
}

// The owner is the beam that Draw passes along with this callback.
SRibbonLook LookOfBeamPoint(void* owner, int index) {
  return static_cast<const CEffectBeam*>(owner)->LookOfPoint(index);
}

}  // namespace

CEffectBeam::CEffectBeam(uint32_t colour, bool fade, float width, double pointLifetime, float scroll)
    : CEffect(kBeamLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      colour(colour),
      width(width),
      pointLifetime(pointLifetime),
      scroll(scroll),
      fade(fade) {}

CEffectBeam::~CEffectBeam() {
  for (CBillboard* head : heads) delete head;
  ReleaseEffectTexture(&texture);
}

SRibbonLook CEffectBeam::LookOfPoint(int index) const {
  const double age = ages[index];
  SRibbonLook look;
  look.u = u[index];
  if (fade) {
    double h = 0.0;
    // In the beam's first lifetime a point whose age equals elapsed has h = 0, so the trail fades
    // in from its start. With a lifetime of 2, elapsed 1 and age 0.5, h is 0.25 and alpha is
    // halved; once elapsed reaches 2, the same age gives 0.75 and full alpha.
    if (elapsed < pointLifetime) {
      h = (elapsed - age) / pointLifetime;
    } else if (age < pointLifetime) {
      h = 1.0 - age / pointLifetime;
    }
    look.colour = FadedColour(colour, h);
  } else {
    look.colour = colour;
    // An age of 0.5 in a lifetime of 2 leaves 0.75 of the width; the clamp keeps expired points at
    // 0 instead of a negative width.
    look.widthFactor = static_cast<float>(std::max(0.0, 1.0 - age / pointLifetime));
  }
  return look;
}

void CEffectBeam::ContinueU() {
  const D3DXVECTOR3 step = points[last] - points[last - 1];
  // The span from vTop to vBottom covers a length of 2 * width: with width 5, a span of 1 and a
  // step of 20, u grows by 20 / 10 = 2.
  u[last] = u[last - 1] + D3DXVec3Length(&step) * (vBottom - vTop) / (2.0f * width);
}

void CEffectBeam::AddPoint(const D3DXVECTOR3& point) {
  // A full trail has last at 128. The three arrays must shift together to stay matched, and last
  // stays put, so the new point takes the final slot.
  if (last == kBeamMostPoints - 1) {
    std::memmove(ages, ages + 1, sizeof(ages[0]) * (kBeamMostPoints - 1));
    std::memmove(points, points + 1, sizeof(points[0]) * (kBeamMostPoints - 1));
    std::memmove(u, u + 1, sizeof(u[0]) * (kBeamMostPoints - 1));
  } else {
    ++last;
  }
  points[last] = point;
  ages[last] = 0.0;
  if (last == 0) {
    u[0] = 0.0f;
    expired = false;
  } else {
    ContinueU();
  }
}

void CEffectBeam::SetLastPoint(const D3DXVECTOR3& point) {
  if (last < 0) return;
  points[last] = point;
  if (last > 0) ContinueU();
}

bool CEffectBeam::Update(double dt) {
  bool allExpired = true;
  for (int i = 0; i <= last; ++i) {
    // Expired points neither age nor scroll. A point that reaches its lifetime in this step still
    // counts as alive, so expired turns true one Update later.
    if (ages[i] >= pointLifetime) continue;
    allExpired = false;
    ages[i] += dt;
    u[i] += scroll * static_cast<float>(dt);
  }
  expired = allExpired;

  bool anyHead = false;
  for (CBillboard*& head : heads) {
    if (head == nullptr) continue;
    head->elapsed = elapsed;
    if (head->Update(dt)) {
      anyHead = true;
    } else {
      delete head;
      // The slot is nulled rather than erased, which keeps the loop's iteration valid; the vector
      // is cleared once no head is left.
      head = nullptr;
    }
  }
  if (!anyHead) heads.clear();
  return !(expired && heads.empty());
}

bool CEffectBeam::Draw() {
  // A ribbon needs two points. With fewer, the heads are not drawn either, and the result is still
  // true.
  if (last < 1) return true;
  SRibbonSetup setup;
  setup.points = points;
  setup.count = last + 1;
  setup.first = 0;
  setup.last = last;
  setup.width = width;
  setup.vTop = vTop;
  setup.vBottom = vBottom;
  setup.texture = texture;
  setup.depthTest = depthTest;
  setup.depthTestOnLastStripOnly = true;
  DrawScreenRibbon(setup, LookOfBeamPoint, this);
  DrawHeads();
  return true;
}

void CEffectBeam::DrawHeads() {
  if (heads.empty()) return;
  const SavedRenderState depth = SaveAndSetRenderState(D3DRS_ZENABLE, depthTest);
  for (CBillboard* head : heads) {
    if (head == nullptr) continue;
    head->position = points[last];
    head->Draw();
    const float savedWidth = head->width;
    const float savedHeight = head->height;
    // The second pass draws the head again at three quarters of its size with the colour
    // multiplied by four, for a brighter core. The saved size must be put back, or the head would
    // shrink with every Draw.
    head->width *= kInnerHeadScale;
    head->height *= kInnerHeadScale;
    const SavedTextureStageState stage = SaveAndSetTextureStageState(D3DTSS_COLOROP, D3DTOP_MODULATE4X);
    head->Draw();
    RestoreTextureStageState(stage);
    head->width = savedWidth;
    head->height = savedHeight;
  }
  RestoreRenderState(depth);
}

}  // namespace efEffect
