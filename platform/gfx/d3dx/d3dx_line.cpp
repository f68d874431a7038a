/*
 * Draws polylines as triangles in pixel coordinates, each pair of neighbouring points becoming one
 * to three quads. Both draw methods collect vertices in a shared buffer and submit it in batches;
 * the transforming one first takes each segment through clip space, near-plane clipping and the
 * viewport. Begin saves the device states that the tables list and sets the line's own, and End
 * writes the saved ones back. A draw outside such a pair opens and closes one for itself, so
 * wrapping many draws in one pair saves repeated state traffic.
 */
#include "platform/gfx/d3dx/d3dx_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The field order must match kLineFvf: position with rhw, then diffuse colour. The struct's size
// is also the stride given to the draw call.
struct LineVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr uint32_t kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Triangles per DrawPrimitiveUP call, well inside what one draw may ask for.
constexpr uint32_t kTrianglesPerDraw = 0x8000;

struct ScreenPoint {
  float x, y, z;
};

// Keeps w, because clipping has to happen before the division by it.
struct ClipPoint {
  float x, y, z, w;
};

// Save and Restore walk the table of these by index, so a state added there is saved and restored
// with no further code.
struct RenderStateValue {
  D3DRENDERSTATETYPE state;
  uint32_t value;
};
// Blending for the fringes; depth, stencil, scissor and colour writes stay the caller's.
constexpr RenderStateValue kLineRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, 1},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_SEPARATEALPHABLENDENABLE, 0},
    {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
};

// Stage 0 passes the diffuse colour on and stage 1 is disabled, which ends the texture cascade
// there.
struct StageStateValue {
  uint32_t stage;
  D3DTEXTURESTAGESTATETYPE type;
  uint32_t value;
};
// The diffuse colour alone, whatever the caller's stages did with textures.
constexpr StageStateValue kLineStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// A value read from the device before the line changed it; `known` false when the device could
// not give it, and then it is not written back.
struct Saved {
  uint32_t value = 0;
  bool known = false;
};

D3DCOLOR WithAlpha(D3DCOLOR color, float alpha) {
  const float clamped = std::clamp(alpha, 0.0f, 255.0f);
  // Adding 0.5 rounds to nearest, so 127.5 becomes 128; the clamp keeps the result within the
  // eight bits that the shift leaves room for.
  return (color & 0x00FFFFFF) | (static_cast<uint32_t>(clamped + 0.5f) << 24);
}

class Line final : public ID3DXLine {
 public:
  explicit Line(IDirect3DDevice9Ex* device) : device_(ComPtr<IDirect3DDevice9Ex>::Share(device)) {}

  HRESULT GetDevice(IDirect3DDevice9Ex** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and must release it.
    device_->AddRef();
    *device = device_.get();
    return D3D_OK;
  }

  HRESULT Begin() override {
    // Pairs do not nest: a second Save would record the line's own states as the caller's.
    if (begun_) return D3DERR_INVALIDCALL;
    // Has to come before the first state change below.
    Save();
    for (const RenderStateValue& s : kLineRenderStates) device_->SetRenderState(s.state, s.value);
    for (const StageStateValue& s : kLineStageStates)
      device_->SetTextureStageState(s.stage, s.type, s.value);
    device_->SetTexture(0, nullptr);
    device_->SetFVF(kLineFvf);
    begun_ = true;
    return D3D_OK;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    Restore();
    begun_ = false;
    return D3D_OK;
  }

  HRESULT Draw(const D3DXVECTOR2* points, uint32_t count, D3DCOLOR color) override {
    if (!points) return D3DERR_INVALIDCALL;
    vertices_.clear();
    // Fewer than two points give no segment and still succeed. Four points give three separate
    // segments, with no join at the corners and no closing edge.
    for (uint32_t i = 1; i < count; ++i) {
      AppendSegment({points[i - 1].x, points[i - 1].y, 0.0f}, {points[i].x, points[i].y, 0.0f},
                    color);
    }
    return Submit();
  }

  HRESULT DrawTransform(const D3DXVECTOR3* points, uint32_t count, const D3DXMATRIX* transform,
                        D3DCOLOR color) override {
    if (!points || !transform) return D3DERR_INVALIDCALL;
    D3DVIEWPORT9 viewport{};
    if (FAILED(device_->GetViewport(&viewport))) return D3DERR_INVALIDCALL;
    vertices_.clear();
    // Each segment transforms both its ends afresh, since clipping alters them and a shared point
    // may be cut in one segment and not in the next.
    for (uint32_t i = 1; i < count; ++i) {
      ClipPoint a = ToClip(points[i - 1], *transform);
      ClipPoint b = ToClip(points[i], *transform);
      // Only this segment is dropped; later ones may still be visible.
      if (!ClipToNearPlane(&a, &b)) continue;
      AppendSegment(ToScreen(a, viewport), ToScreen(b, viewport), color);
    }
    return Submit();
  }

  HRESULT SetWidth(float width) override {
    // The negated comparison also turns away NaN. Zero is allowed, and then nothing visible is
    // drawn.
    if (!(width >= 0.0f) || !std::isfinite(width)) return D3DERR_INVALIDCALL;
    width_ = width;
    return D3D_OK;
  }
  float GetWidth() override { return width_; }
  HRESULT SetAntialias(int32_t antialias) override {
    antialias_ = antialias != 0;
    return D3D_OK;
  }
  int32_t GetAntialias() override { return antialias_ ? 1 : 0; }
  HRESULT SetPattern(uint32_t pattern) override {
    pattern_ = pattern;
    return D3D_OK;
  }
  uint32_t GetPattern() override { return pattern_; }
  HRESULT SetPatternScale(float scale) override {
    patternScale_ = scale;
    return D3D_OK;
  }
  float GetPatternScale() override { return patternScale_; }

  HRESULT OnLostDevice() override {
    // Gives the states back and drops the line's reference to the saved texture.
    if (begun_) End();
    return D3D_OK;
  }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ~Line() override {
    // `device_` is a member, so its reference is still held while this body restores the states.
    if (begun_) End();
  }

  static ClipPoint ToClip(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    // Row vector times matrix with an input w of 1, so the fourth row is the translation.
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
            p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43,
            p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44};
  }

  // Keeps the part of the segment with z >= 0 and w > 0 (Direct3D's near plane); false when
  // nothing is left.
  static bool ClipToNearPlane(ClipPoint* a, ClipPoint* b) {
    // Keeps w away from zero for the division in ToScreen.
    constexpr float kMinW = 1e-6f;
    auto cut = [](ClipPoint* inside, ClipPoint* outside, float dIn, float dOut) {
      // The distances have opposite signs, so t lies between 0 and 1: 3 inside and -1 outside give
      // 0.75 of the way to the outside point.
      const float t = dIn / (dIn - dOut);
      outside->x = inside->x + (outside->x - inside->x) * t;
      outside->y = inside->y + (outside->y - inside->y) * t;
      outside->z = inside->z + (outside->z - inside->z) * t;
      outside->w = inside->w + (outside->w - inside->w) * t;
    };
    // Plane z >= 0, then w >= kMinW.
    const float za = a->z, zb = b->z;
    // Written as negations so that NaN counts as outside. Past this test at most one end is cut,
    // so `za` and `zb` still hold when used.
    if (!(za >= 0.0f) && !(zb >= 0.0f)) return false;
    if (!(za >= 0.0f)) cut(b, a, zb, za);
    if (!(zb >= 0.0f)) cut(a, b, za, zb);
    // Read only now, because the cut at z may have changed w.
    const float wa = a->w - kMinW, wb = b->w - kMinW;
    if (!(wa >= 0.0f) && !(wb >= 0.0f)) return false;
    if (!(wa >= 0.0f)) cut(b, a, wb, wa);
    if (!(wb >= 0.0f)) cut(a, b, wa, wb);
    // One infinite or NaN coordinate spoils the whole sum, which drops the segment.
    return std::isfinite(a->x + a->y + a->z + a->w + b->x + b->y + b->z + b->w) &&
           a->w > 0.0f && b->w > 0.0f;
  }

  // Direct3D's viewport transform. Its results are in the same pixel coordinates as
  // pre-transformed vertices (pixel centres on integers), so they pass through unchanged.
  static ScreenPoint ToScreen(const ClipPoint& p, const D3DVIEWPORT9& v) {
    const float x = p.x / p.w;
    const float y = p.y / p.w;
    const float z = p.z / p.w;
    // Clip y points up and pixel y down, hence 1 - y. In an 800 by 600 viewport at the origin,
    // (0.5, 0.5) lands on (600, 150).
    return {static_cast<float>(v.X) + (x + 1.0f) * 0.5f * static_cast<float>(v.Width),
            static_cast<float>(v.Y) + (1.0f - y) * 0.5f * static_cast<float>(v.Height),
            v.MinZ + z * (v.MaxZ - v.MinZ)};
  }

  // One segment as bands across its width: a solid core and, with antialiasing, a one-pixel
  // fringe on each side whose alpha falls to zero. A line thinner than a pixel keeps only the
  // fringes, with its alpha scaled by its width.
  void AppendSegment(ScreenPoint a, ScreenPoint b, D3DCOLOR color) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A repeated point has no direction, and dividing by its length would give NaN.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // Unit normal of the segment; band offsets are measured along it in pixels.
    const float nx = -dy / length;
    const float ny = dx / length;
    const float half = width_ * 0.5f;
    const float alpha = static_cast<float>(color >> 24);

    // `from` and `to` are signed offsets from the centre line. The two triangles share the edge
    // a1-b0, and their winding may go either way because culling is off.
    auto band = [&](float from, float to, D3DCOLOR inner, D3DCOLOR outer) {
      const LineVertex a0{a.x + nx * from, a.y + ny * from, a.z, 1.0f, inner};
      const LineVertex a1{a.x + nx * to, a.y + ny * to, a.z, 1.0f, outer};
      const LineVertex b0{b.x + nx * from, b.y + ny * from, b.z, 1.0f, inner};
      const LineVertex b1{b.x + nx * to, b.y + ny * to, b.z, 1.0f, outer};
      vertices_.insert(vertices_.end(), {a0, a1, b0, b0, a1, b1});
    };
    if (!antialias_) {
      if (half > 0.0f) band(-half, half, color, color);
      return;
    }
    // Width 3 gives core 1 and outer 2: two solid pixels and a one-pixel fringe on each side.
    // Width 0.5 gives core 0 and outer 0.75, with alpha 255 reduced to 128.
    const float core = std::max(half - 0.5f, 0.0f);
    const float outer = half + 0.5f;
    const D3DCOLOR solid = WithAlpha(color, alpha * std::min(width_, 1.0f));
    // Keeps the line's red, green and blue, so the fringe fades out without darkening towards
    // black.
    const D3DCOLOR clear = color & 0x00FFFFFF;
    if (core > 0.0f) band(-core, core, solid, solid);
    band(core, outer, solid, clear);
    band(-core, -outer, solid, clear);
  }

  HRESULT Submit() {
    // Returns before any device state is touched.
    if (vertices_.empty()) return D3D_OK;
    // Inside the caller's own pair the states are already set and must stay so afterwards.
    const bool own = !begun_;
    if (own) Begin();
    HRESULT result = D3D_OK;
    const uint32_t triangles = static_cast<uint32_t>(vertices_.size() / 3);
    // 40000 triangles go out as 32768 and then 7232. A failed batch stops the loop, but End below
    // still runs and the failure is returned.
    for (uint32_t first = 0; first < triangles && SUCCEEDED(result); first += kTrianglesPerDraw) {
      const uint32_t batch = std::min(kTrianglesPerDraw, triangles - first);
      result = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, batch, &vertices_[first * 3],
                                        sizeof(LineVertex));
    }
    if (own) End();
    return result;
  }

  void Save() {
    saved_.fvf.known = SUCCEEDED(device_->GetFVF(&saved_.fvf.value));
    saved_.texture.reset();
    // Success with no texture bound counts as known, and Restore then binds null again.
    saved_.textureKnown = SUCCEEDED(device_->GetTexture(0, saved_.texture.put()));
    for (size_t i = 0; i < std::size(kLineRenderStates); ++i) {
      Saved& s = saved_.render[i];
      s.known = SUCCEEDED(device_->GetRenderState(kLineRenderStates[i].state, &s.value));
    }
    for (size_t i = 0; i < std::size(kLineStageStates); ++i) {
      Saved& s = saved_.stages[i];
      const StageStateValue& setting = kLineStageStates[i];
      s.known = SUCCEEDED(device_->GetTextureStageState(setting.stage, setting.type, &s.value));
    }
  }

  void Restore() {
    for (size_t i = 0; i < std::size(kLineRenderStates); ++i) {
      const Saved& s = saved_.render[i];
      if (s.known) device_->SetRenderState(kLineRenderStates[i].state, s.value);
    }
    for (size_t i = 0; i < std::size(kLineStageStates); ++i) {
      const Saved& s = saved_.stages[i];
      const StageStateValue& setting = kLineStageStates[i];
      if (s.known) device_->SetTextureStageState(setting.stage, setting.type, s.value);
    }
    // Must come before the reset, which gives up the line's reference.
    if (saved_.textureKnown) device_->SetTexture(0, saved_.texture.get());
    saved_.texture.reset();
    if (saved_.fvf.known) device_->SetFVF(saved_.fvf.value);
  }

  ComPtr<IDirect3DDevice9Ex> device_;
  float width_ = 1.0f;
  bool antialias_ = false;
  uint32_t pattern_ = 0xFFFFFFFF;
  float patternScale_ = 1.0f;
  bool begun_ = false;
  // Cleared by each draw but kept as a member, so its memory is reused.
  std::vector<LineVertex> vertices_;

  // Meaningful only between Begin and End; entry i of `render` and `stages` belongs to entry i of
  // its table.
  struct {
    Saved fvf;
    ComPtr<IDirect3DBaseTexture9> texture;
    bool textureKnown = false;
    Saved render[std::size(kLineRenderStates)];
    Saved stages[std::size(kLineStageStates)];
  } saved_;
};

}  // namespace

HRESULT D3DXCreateLine(IDirect3DDevice9Ex* device, ID3DXLine** line) {
  // The methods use the device unchecked, so null has to be refused here.
  if (!device || !line) return D3DERR_INVALIDCALL;
  *line = new Line(device);
  return D3D_OK;
}
