#pragma once
// The adapter's capability report and identity, as the OpenGL implementation gives them.
#include <string_view>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/device/display_modes.h"
#include "platform/gfx/gl/gl_probe.h"

namespace platform::gfx {

// Limits of what one draw may ask for, reported in the capabilities and checked by the draws.
inline constexpr uint32_t kMaxPrimitiveCount = 0xFFFFF;
inline constexpr uint32_t kMaxStreamStride = 508;

D3DCAPS9 BuildCaps(uint32_t adapter, const GlProbe& probe);
D3DADAPTER_IDENTIFIER9 BuildIdentifier(const AdapterModes& adapter, const GlProbe& probe);

// The driver's own version number from the OpenGL version string: the last run of up to four
// dot-separated numbers ("4.5 (Core Profile) Mesa 22.3.6" gives 22.3.6.0), each part at most
// 0xFFFF, packed most significant first.
int64_t DriverVersionFromGlVersion(std::string_view version);

}  // namespace platform::gfx
