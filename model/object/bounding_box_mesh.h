#pragma once
// The world-space box of every mesh of a frame tree, as the device's world matrix places each
// container: `min` and `max` come in as the box so far and are widened.
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/mesh/d3dx_frame.h"

HRESULT ComputeBoundingBoxMesh(D3DXFRAME* frame, D3DXVECTOR3* min, D3DXVECTOR3* max);
