#pragma once
// Clearing the targets of field drawing.
#include <cstdint>

struct IDirect3DDevice9Ex;

// Whether the device's depth-stencil surface has stencil bits.
bool DepthHasStencil(IDirect3DDevice9Ex* device);

// Clears depth (to 1.0) and, where the depth surface has them, the stencil bits (to 0); with
// `colour_too` also the target to `colour`.
void ClearFieldTarget(IDirect3DDevice9Ex* device, bool colour_too, uint32_t colour);
