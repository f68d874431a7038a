#pragma once
// One frame of the core's 2D layer on the headless device, the way the battle core draws it: the
// HUD's 1280 x 720 scaled by `scale` and moved down by `top` pixels, over a ground of `ground`.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "scene/core/core.h"

namespace hud_test {

inline void DrawHudFrame(IDirect3DDevice9Ex* device, velkor::core::core_t& core, float scale, float top,
                         std::uint32_t ground) {
  auto matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixScaling(matrix.get(), scale, scale, 1.0f);
  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, 0.0f, top, 0.0f);
  D3DXMatrixMultiply(matrix.get(), matrix.get(), &move);
  velkor::draw::bone_t root(matrix, 1, 1, -1, 1, true, 1.0);
  core.draws->prepare_all(root);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, ground, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  {
    const velkor::graphic::screen_state_guard_t screen;
    root.apply_guards();
    core.draws->draw_sorted(root);
  }
  ASSERT_EQ(device->EndScene(), D3D_OK);
}

}  // namespace hud_test
