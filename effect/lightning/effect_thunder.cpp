/*
 * Keeps two sets of points: a smooth curve that depends on the three control points, and the
 * displaced bolt that is drawn. make_path rebuilds the first only when the point count changes and
 * the second on every call, which is what makes the bolt flicker cheaply. Update decides when to
 * call it, and Draw passes the visible range to the ribbon drawer. Nothing shows until make_path
 * has run for the current count.
 */
#include "effect/lightning/effect_thunder.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/lightning/screen_ribbon.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kThunderLayer = 5;

// The multiple of `interval` that `time` has passed, as the game truncates it; times too far out
// for an integer saturate.
int64_t Interval(double time, double interval) {
  const double steps = std::trunc(time / interval);
  // Zero divided by zero gives NaN, which clamp would pass on to an undefined conversion.
  if (!(steps == steps)) return 0;
  return static_cast<int64_t>(std::clamp(steps, -9.0e18, 9.0e18));
}

// Carries state through the ribbon drawer's untyped owner pointer. The texture coordinate moves on
// with each call, so points must be asked for in order, and a point that is not asked for does not
// advance it.
struct bolt_look_t {
  const CEffectThunder* thunder;
  int first;
  int last;
  float u;
  float uStep;
};

SRibbonLook LookOfBoltPoint(void* owner, int index) {
  auto& look = *static_cast<bolt_look_t*>(owner);
  const CEffectThunder& t = *look.thunder;
  SRibbonLook out;
  out.tip = t.taper && (index == look.first || index == look.last);
  out.colour = out.tip ? t.tipColour : t.bodyColour;
  out.u = look.u;
  look.u += look.uStep;
  return out;
}

}  // namespace

CEffectThunder::CEffectThunder(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float width,
                               float jitter, float regenInterval)
    : CEffect(kThunderLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      a(a),
      b(b),
      c(c),
      width(width),
      jitter(jitter),
      regenInterval(regenInterval) {}

CEffectThunder::~CEffectThunder() { ReleaseEffectTexture(&texture); }

bool CEffectThunder::make_path() {
  const int n = std::clamp(pointCount, 1, kThunderMostSegments);
  pointCount = n;
  if (n != builtCount) {
    // The path is two quadratic Bézier curves that meet at b. Their control points lie a quarter
    // of (c - a) before and after b, so both have the same tangent there and the joint has no
    // kink. With n = 4, i = 1 is halfway along the first curve and i = 2 starts the second,
    // exactly at b.
    const D3DXVECTOR3 bend = (c - a) * 0.25f;
    for (int i = 0; i <= n; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(n);
      D3DXVECTOR3 p0, k, p2;
      float v;
      if (f < 0.5f) {
        p0 = a;
        k = b - bend;
        p2 = b;
        v = 2.0f * f;
      } else {
        p0 = b;
        k = b + bend;
        p2 = c;
        v = 2.0f * f - 1.0f;
      }
      baseCurve[i] = p0 + (k - p0) * (2.0f * v) + (p2 - k * 2.0f + p0) * (v * v);
    }
    builtCount = n;
  }
  // The ends are pinned without jitter and read afresh each time. If a, b or c move while the
  // count stays the same, the inner points keep the old curve.
  bolt[0] = a;
  bolt[n] = c;
  for (int i = 1; i < n; ++i) {
    const D3DXVECTOR3 direction = RandomUnitVector();
    const float amount = velkor::draw_uniform_real(kEffectAmountRange);
    bolt[i] = baseCurve[i] + direction * (jitter * amount);
  }
  const float slide = velkor::draw_uniform_real(kEffectAmountRange);
  // Both coordinates shift by the same amount, so the texture slides without stretching.
  uStart += slide;
  uNext += slide;
  return true;
}

void CEffectThunder::Regenerate(double dt) {
  if (regenInterval == 0.0) return;
  // Compares interval numbers before and after this frame: with 0.03 s, going from 0.05 to 0.07
  // changes 1 to 2 and redraws. A frame that crosses several intervals redraws once.
  if (Interval(elapsed - dt, regenInterval) != Interval(elapsed, regenInterval)) make_path();
}

bool CEffectThunder::Update(double dt) {
  Regenerate(dt);
  return true;
}

bool CEffectThunder::Draw() {
  // A count changed since the last make_path means the stored points do not match it, so nothing
  // is drawn.
  if (pointCount < 1 || pointCount != builtCount) return true;
  const int from = std::max(0, std::min(first, last));
  const int to = std::min(last, pointCount);
  if (from >= to) return true;
  bolt_look_t look = {this, from, to, uStart, uNext - uStart};
  SRibbonSetup setup;
  setup.points = bolt;
  setup.count = pointCount + 1;
  setup.first = from;
  setup.last = to;
  setup.width = width;
  setup.vTop = vTop;
  setup.vBottom = vBottom;
  setup.texture = texture;
  setup.depthTest = depthTest;
  DrawScreenRibbon(setup, LookOfBoltPoint, &look);
  return true;
}

}  // namespace efEffect
