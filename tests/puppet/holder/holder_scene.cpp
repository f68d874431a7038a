/*
 * Puts the device in a known camera and frame state for tests that draw. use_front_camera goes
 * through the D3D_ application functions and updates the screen transform last, once viewport,
 * projection, view and world are set. begin_holder_frame sets the device directly and leaves the
 * scene open, so its caller has to end it.
 */
#include "tests/puppet/holder/holder_scene.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "device/graphics/application/d3d_application.h"

namespace holder_test {

void use_front_camera(int size) {
  const auto extent = static_cast<std::uint32_t>(size);
  const D3DVIEWPORT9 viewport{0, 0, extent, extent, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  // A failed ASSERT returns from this helper only; the calling test carries on unless it checks
  // for a fatal failure.
  ASSERT_EQ(D3D_SetPerspective(D3DX_PI / 2, 1.0f, 1.0f, 100.0f), D3D_OK);
  const D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3D_SetTransform(D3DTS_WORLD, &identity);
  D3D_UpdateScreenTransform();
}

void begin_holder_frame(IDirect3DDevice9Ex* device) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0),
            D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_LIGHTING, 0);
}

}  // namespace holder_test
