#pragma once
// The texture transform of a scrolling layer at a time: the fractional parts (toward zero) of
// speed × time as the translation of two texture coordinates. A scaled layer is first scaled by
// (0.98, 0.98, 0) (`animated`, a layer with animation frames) or (0.6, 0.5, 0), and turned
// about Z by a hundredth of a turn.
#include "platform/gfx/math/d3dx_math.h"

D3DXMATRIX* MakeScrollMatrix(D3DXMATRIX* out, const D3DXVECTOR2& speed, float time, bool scaled, bool animated);
