// Culling a model by the sphere around its object: against the near and far planes, the fog's
// end and the sides of the screen.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "model/instance/model.h"
#include "model/instance/model_info.h"
#include "model/object/d3d_object.h"

namespace {

float RenderStateFloat(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state) {
  uint32_t bits = 0;
  device->GetRenderState(state, &bits);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

bool CModel::IsVisible() const {
  if (!object) return false;
  const SModelInfo* info = object->modelInfo.get();
  if (!info) return true;
  if (!g_D3DApplication || !g_D3DApplication->device) return false;
  const D3DApplication& app = *g_D3DApplication;
  IDirect3DDevice9Ex* device = app.device.get();
  D3DXMATRIX view, projection;
  D3DVIEWPORT9 viewport{};
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  device->GetViewport(&viewport);

  const D3DXMATRIX toView = local * world * view;
  D3DXVECTOR3 c;
  D3DXVec3TransformCoord(&c, &info->sphereCentre, &toView);
  const float r = info->sphereRadius;
  const float zNear = app.zNear;
  const float zFar = app.zFar;
  if (zNear > c.z + r || c.z - r > zFar) return false;
  uint32_t fog = 0;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  if (fog && RenderStateFloat(device, D3DRS_FOGEND) < c.z - r) return false;

  const float e = std::fabs(app.lookDir.y) * 0.5f + 1.0f;
  const D3DXVECTOR3 edge(r * e, -r * e, std::max(zNear, std::min(zFar, c.z - r)));
  const D3DXVECTOR3 centre(c.x, c.y, std::max(zNear, std::min(zFar, c.z)));
  D3DXVECTOR3 a, p;
  D3DXVec3Project(&a, &edge, &viewport, &projection, nullptr, nullptr);
  D3DXVec3Project(&p, &centre, &viewport, &projection, nullptr, nullptr);
  const float width = static_cast<float>(app.present.BackBufferWidth);
  const float height = static_cast<float>(app.present.BackBufferHeight);
  return -a.x < p.x && p.x < width + a.x && -a.y < p.y && p.y < height + a.y;
}
