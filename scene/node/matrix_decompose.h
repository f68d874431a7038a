#pragma once
// Scale, rotation and translation of a shared matrix; the identity handle answers without a
// decomposition.
#include "device/graphics/drawing/graphic_matrix.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::graphic {

bool decompose(const matrix_handle_t& matrix, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
               D3DXVECTOR3* translation);

}  // namespace velkor::graphic
