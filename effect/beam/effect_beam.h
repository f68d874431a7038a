#pragma once
// A trail of up to 129 world points, oldest first, drawn as a screen-space ribbon: its creator
// appends a point as the trailing object moves; points age and fade (or thin) away within the
// point lifetime, and optional head sprites are drawn at the newest point.
#include <cstdint>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_block_allocator.h"
#include "effect/lightning/screen_ribbon.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;
class D3DTexture;

namespace efEffect {

inline constexpr int kBeamMostPoints = 129;

class CEffectBeam : public CEffect {
 public:
  // `fade`: the alpha follows the ages; otherwise the width shrinks with age.
  CEffectBeam(uint32_t colour, bool fade, float width, double pointLifetime, float scroll);
  // Deletes the heads and drops the texture reference.
  ~CEffectBeam() override;

  // A full trail drops its oldest point.
  void AddPoint(const D3DXVECTOR3& point);
  // Moves the newest point; nothing on an empty trail.
  void SetLastPoint(const D3DXVECTOR3& point);
  int PointCount() const { return last + 1; }

  // False once every point has expired and no head is left.
  bool Update(double dt) override;
  bool Draw() override;
  // Colour, width factor and u the point is drawn with.
  SRibbonLook LookOfPoint(int index) const;

  bool expired = false;
  int32_t last = -1;
  double ages[kBeamMostPoints] = {};
  D3DXVECTOR3 points[kBeamMostPoints] = {};
  uint32_t colour;
  float u[kBeamMostPoints] = {};
  std::vector<CBillboard*, effect_block_allocator_t<CBillboard*>> heads;  // owned; the creator fills it
  D3DTexture* texture = nullptr;   // one reference
  float vTop = 0.0f;
  float vBottom = 1.0f;
  float width;
  double pointLifetime;
  float scroll;
  bool fade;
  bool depthTest = true;

 private:
  // u of the newest point from the one before it, so the texture keeps a square aspect.
  void ContinueU();
  void DrawHeads();
};

}  // namespace efEffect
