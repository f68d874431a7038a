#pragma once
// Drawing a camp's 2D nodes headless: a facility that opens no menu of its own, and one frame of
// the camp's draw containers under the screen scale over opaque black, read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/facility/facilitator.h"
#include "camp/system/camp_system.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "tests/support/back_buffer_pixels.h"

namespace camp_test {

class NoMenuFacility : public velkor::camp::facilitator_t {
 public:
  NoMenuFacility() : facilitator_t(true, false) {}
  void open(velkor::camp::system_t&) override {}
};

// The back buffer's pixels after one frame; empty when the frame could not be drawn.
inline std::vector<uint32_t> DrawCampScreen(IDirect3DDevice9Ex* device, velkor::camp::system_t& system, double scale) {
  auto matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixScaling(matrix.get(), static_cast<float>(scale), static_cast<float>(scale), 1.0f);
  velkor::draw::bone_t root(matrix, 0, 2, -1, 1, false, 1.0);
  system.draws->prepare_all(root);
  if (device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0) != D3D_OK) return {};
  // The texture stages as the game's device set-up leaves them.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  if (device->BeginScene() != D3D_OK) return {};
  {
    velkor::graphic::screen_state_guard_t screen;
    root.apply_guards();
    system.draws->draw_sorted(root);
  }
  if (device->EndScene() != D3D_OK) return {};
  return test_support::OpaqueBackBufferPixels(device);
}

}  // namespace camp_test
