/*
 * Reads the device's cull mode on construction, sets the opposite winding and restores the saved
 * mode on destruction. Nested enabled guards flip back and forth, so they must end in reverse
 * order.
 */
#include "model/instance/cull_flip_guard.h"

#include "device/graphics/application/d3d_application.h"

CullFlipGuard::CullFlipGuard(bool enabled) {
  if (!enabled || !g_D3DApplication || !g_D3DApplication->device) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  if (FAILED(device->GetRenderState(D3DRS_CULLMODE, &previous_))) return;
  if (previous_ == D3DCULL_CW) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  } else if (previous_ == D3DCULL_CCW) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  } else {
    return;
  }
  swapped_ = true;
}

CullFlipGuard::~CullFlipGuard() {
  // Without a completed swap previous_ may hold no real mode, so nothing is written.
  if (swapped_ && g_D3DApplication && g_D3DApplication->device)
    g_D3DApplication->device->SetRenderState(D3DRS_CULLMODE, previous_);
}
