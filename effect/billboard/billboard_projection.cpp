/*
 * Takes world points to pixels and supplies the fog colour and texture binding that go with them.
 */
#include "effect/billboard/billboard_projection.h"

#include "device/graphics/resources/d3d_texture.h"
#include "effect/resources/billboard_view.h"
#include "model/object/model_log.h"
#include "platform/gfx/d3d9/device.h"

bool ProjectBillboardPoint(const SBillboardView& view, const D3DXVECTOR3& point, SProjectedPoint* out) {
  const D3DXVECTOR4 in(point.x, point.y, point.z, 1.0f);
  D3DXVECTOR4 clip;
  D3DXVec4Transform(&clip, &in, &view.viewProj);
  // Points in front of the near plane are refused before the division by w.
  if (clip.z < 0.0f) return false;
  const float rhw = 1.0f / clip.w;
  out->x = (clip.x * rhw + view.offsetX) * view.halfWidth;
  // Clip space has y upward and the screen downward, hence the subtraction.
  out->y = (view.offsetY - clip.y * rhw) * view.halfHeight;
  out->z = clip.z * rhw;
  out->rhw = rhw;
  out->w = clip.w;
  return true;
}

uint32_t BillboardFogSpecular(const SBillboardView& view, float w) {
  return view.fog.enabled ? view.fog.ApplyToColor(w, 0) : 0;
}

// A null texture clears the stage, so the previous billboard's texture does not carry over.
void BindBillboardTexture(IDirect3DDevice9Ex* device, const D3DTexture* texture) {
  const HRESULT result = device->SetTexture(0, texture != nullptr ? texture->texture.get() : nullptr);
  if (FAILED(result)) LogModelFailure("D3D_SetTexture", result);
}
