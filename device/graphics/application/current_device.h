#pragma once
// The device of the running application and the log text of a result, for the device layer's
// resources.
#include "device/graphics/application/d3d_application.h"
#include "vlib/text/error_text.h"

// Null before the application's device exists and after it is gone.
inline IDirect3DDevice9Ex* CurrentD3DDevice() {
  return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
}

inline const char* D3DErrorText(HRESULT hr) { return GetErrorText(static_cast<uint32_t>(hr)); }
