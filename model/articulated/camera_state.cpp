/*
 * Copies the current device's viewport, view and projection into a plain value and multiplies the
 * matrices into one.
 */
#include "model/articulated/camera_state.h"

#include "device/graphics/drawing/graphic_device.h"

namespace articulated {

SCameraState::SCameraState() {
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&combined);
}

SCameraState SCameraState::Capture() {
  SCameraState camera;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (!device) return camera;
  device->GetViewport(&camera.viewport);
  device->GetTransform(D3DTS_VIEW, &camera.view);
  device->GetTransform(D3DTS_PROJECTION, &camera.projection);
  D3DXMatrixMultiply(&camera.combined, &camera.view, &camera.projection);
  // The world matrix is still the constructor's identity, so this leaves view x projection as it
  // is.
  D3DXMatrixMultiply(&camera.combined, &camera.combined, &camera.world);
  return camera;
}

}  // namespace articulated
