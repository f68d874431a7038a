#pragma once
// Steps `*format` down the fallback chain until the device takes it for a resource of `type`:
// A8R8G8B8 -> A4R4G4B4, X8R8G8B8 -> R5G6B5, R5G6B5 -> give up, any other -> X8R8G8B8.
// E_FAIL without a Direct3D application; the last refusal when the chain runs out.
#include "platform/gfx/d3d9/d3d9_types.h"

HRESULT ResolveDeviceFormat(D3DRESOURCETYPE type, D3DFORMAT* format);
