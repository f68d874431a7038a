/*
 * Turns a line of world points into a textured strip of constant world width that faces the
 * screen. Every point is projected first, then each visible one adds two vertices, set off at
 * right angles to the line's direction on screen. Points behind the camera cut the ribbon into
 * separate strips, which a small writer collects and draws. Colour, texture position and width
 * factor come from a callback, called in point order.
 */
#include "effect/lightning/screen_ribbon.h"

#include <cmath>

#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/drawing/graphic_device.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/billboard_projection.h"
#include "effect/resources/billboard_view.h"

namespace efEffect {
namespace {

struct SScreenPoint {
  float x, y, z, rhw, w;
  bool behind;
};

// Shared scratch space, overwritten by each ribbon, so two ribbons cannot be built at the same
// time. The vertex array holds two entries per point.
SScreenPoint g_screenPoints[kRibbonMostPoints];
SScreenVertex g_stripVertices[kRibbonMostPoints * 2];

// Points behind the camera keep their projected values: neighbours still take their direction.
SScreenPoint Project(const SBillboardView& view, const D3DXVECTOR3& point) {
  const D3DXVECTOR4 in(point.x, point.y, point.z, 1.0f);
  D3DXVECTOR4 clip;
  D3DXVec4Transform(&clip, &in, &view.viewProj);
  const float rhw = 1.0f / clip.w;
  // The y term is subtracted because screen y grows downwards. With an offset of 1 and a half
  // width of 640, a clip x of 0 lands at 640.
  return {(clip.x * rhw + view.offsetX) * view.halfWidth, (view.offsetY - clip.y * rhw) * view.halfHeight,
          clip.z * rhw, rhw, clip.w, clip.z < 0.0f};
}

class strip_writer_t {
 public:
  strip_writer_t(IDirect3DDevice9Ex* device, const SRibbonSetup& setup) : device_(device), setup_(setup) {}

  void Add(const SScreenVertex& a, const SScreenVertex& b) {
    g_stripVertices[points_ * 2] = a;
    g_stripVertices[points_ * 2 + 1] = b;
    ++points_;
  }

  // Draws what has been collected and starts a new strip. One point alone makes no triangle and is
  // dropped; three points give six vertices and four triangles.
  void Flush(bool lastStrip) {
    if (points_ >= 2) {
      SavedRenderState depth;
      if (lastStrip && setup_.depthTestOnLastStripOnly) depth = SaveAndSetRenderState(D3DRS_ZENABLE, setup_.depthTest);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<uint32_t>(points_ * 2 - 2), g_stripVertices,
                               sizeof(SScreenVertex));
      RestoreRenderState(depth);
    }
    points_ = 0;
  }

 private:
  IDirect3DDevice9Ex* device_;
  const SRibbonSetup& setup_;
  int points_ = 0;
};

}  // namespace

void DrawScreenRibbon(const SRibbonSetup& setup, RibbonLookFn look, void* owner) {
  if (setup.points == nullptr || setup.count < 2 || setup.count > kRibbonMostPoints) return;
  // `last` is an index and is itself drawn, so it must stay below the count, and at least two
  // points must be in range.
  if (setup.first < 0 || setup.last >= setup.count || setup.first >= setup.last) return;
  const SBillboardView& view = GetBillboardView();
  const float widthScale = view.projectionScale * setup.width;
  if (setup.width == 0.0f || !std::isfinite(widthScale)) return;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;

  BindBillboardTexture(device, setup.texture);
  device->SetFVF(kScreenVertexFVF);
  SavedRenderState depth;
  if (!setup.depthTestOnLastStripOnly) depth = SaveAndSetRenderState(D3DRS_ZENABLE, setup.depthTest);

  const int n = setup.count - 1;
  // Projects points outside the visible range too, since the end points of the range take their
  // direction from neighbours beyond it.
  for (int i = 0; i <= n; ++i) g_screenPoints[i] = Project(view, setup.points[i]);
  const float vMiddle = (setup.vTop + setup.vBottom) / 2.0f;

  strip_writer_t strip(device, setup);
  for (int i = setup.first; i <= setup.last; ++i) {
    const SScreenPoint& p = g_screenPoints[i];
    if (p.behind) {
      // Ends the strip so that no triangle spans the hidden point. The callback is not called for
      // it, so any running state in the owner stands still.
      strip.Flush(false);
      continue;
    }
    const uint32_t specular = BillboardFogSpecular(view, p.w);
    const SRibbonLook l = look(owner, i);
    if (l.tip) {
      // Both vertices fall on the same spot at the middle of the texture, which narrows the ribbon
      // to a point.
      const SScreenVertex tip = {p.x, p.y, p.z, p.rhw, l.colour, specular, l.u, vMiddle};
      strip.Add(tip, tip);
      continue;
    }
    // At the two ends of the line the point stands in for its missing neighbour, so the direction
    // comes from one side only.
    const SScreenPoint& next = g_screenPoints[i < n ? i + 1 : n];
    const SScreenPoint& previous = g_screenPoints[i > 0 ? i - 1 : 0];
    D3DXVECTOR3 d(next.x - previous.x, next.y - previous.y, next.z - previous.z);
    D3DXVec3Normalize(&d, &d);
    // Multiplying by 1 / w makes the ribbon thinner with distance: a width scale of 50 at w = 10
    // gives 5 pixels to each side.
    const float h = p.rhw * widthScale * l.widthFactor;
    // The offset (-d.y, d.x) is the direction turned by a right angle. A line running along x gets
    // its vertices at y + h and y - h.
    strip.Add({p.x - d.y * h, p.y + d.x * h, p.z, p.rhw, l.colour, specular, l.u, setup.vTop},
              {p.x + d.y * h, p.y - d.x * h, p.z, p.rhw, l.colour, specular, l.u, setup.vBottom});
  }
  strip.Flush(true);
  RestoreRenderState(depth);
}

}  // namespace efEffect
