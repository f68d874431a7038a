#pragma once
// The camera record a draw pass hands on: the three matrices it draws with (held, not owned) and
// the record's three words. The scenes' own camera record (`velkor::graphic::raw_camera_t`, a
// target with yaw, pitch and distance) is another thing, so this one has a name of its own.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::camp {

struct raw_camera_view_t {
  std::array<const D3DXMATRIX*, 3> matrices{};
  std::array<uint32_t, 3> words{};
};

std::shared_ptr<raw_camera_view_t> make_raw_camera(const D3DXMATRIX* first, const D3DXMATRIX* second,
                                                   const D3DXMATRIX* third, const std::array<uint32_t, 3>& record);

}  // namespace velkor::camp
