/*
 * Turns what a GlProbe found out about the OpenGL driver into the two records a Direct3D 9 caller
 * asks for: capabilities and adapter identity. BuildCaps mixes fixed promises with limits taken
 * from the probe, each forced into a usable range. BuildIdentifier fills its fixed-size text
 * fields through CopyText and gets its version number from DriverVersionFromGlVersion. The
 * functions share no state, so they can be called in any order.
 */
#include "platform/gfx/device/adapter_report.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace platform::gfx {
namespace {

// Copies printable ASCII and stands '?' in for anything else, always terminating.
void CopyText(std::string_view text, char* out, size_t capacity) {
  // Capacity must be at least 1: the subtraction is unsigned, so 0 would wrap to a huge length.
  const size_t length = std::min(text.size(), capacity - 1);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  out[length] = '\0';
}

}  // namespace

D3DCAPS9 BuildCaps(uint32_t adapter, const GlProbe& probe) {
  D3DCAPS9 caps{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = adapter;
  caps.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                 D3DDEVCAPS_HWRASTERIZATION;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                           D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  // A probe value of 0 or less is reported as 1, which also leaves the anisotropic filter bits
  // below unset.
  caps.MaxAnisotropy = static_cast<uint32_t>(std::max(probe.maxAnisotropy, 1));
  if (caps.MaxAnisotropy >= 2) {
    caps.TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  }
  // A negative size must become 0 before the cast, or it would turn into a limit of billions of
  // texels.
  caps.MaxTextureWidth = static_cast<uint32_t>(std::max(probe.maxTextureSize, 0));
  caps.MaxTextureHeight = caps.MaxTextureWidth;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.MaxActiveLights = 8;
  caps.MaxPrimitiveCount = kMaxPrimitiveCount;
  caps.MaxVertexIndex = 0xFFFFFF;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = kMaxStreamStride;
  caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
  caps.MaxVertexShaderConst = 256;
  caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  // Direct3D 9 has at most four render targets: 8 draw buffers are reported as 4, and 0 as 1.
  caps.NumSimultaneousRTs = static_cast<uint32_t>(std::clamp(probe.maxDrawBuffers, 1, 4));
  caps.RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
  return caps;
}

// Each run of numbers found replaces the one before, so the last wins: "3.3 build 12.5" first
// keeps {3, 3}, then {12, 5}, and packs to 0x000C000500000000.
int64_t DriverVersionFromGlVersion(std::string_view version) {
  std::vector<uint32_t> last;
  size_t i = 0;
  while (i < version.size()) {
    if (!std::isdigit(static_cast<unsigned char>(version[i]))) {
      ++i;
      continue;
    }
    std::vector<uint32_t> parts;
    while (true) {
      uint32_t value = 0;
      while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) {
        // Clamping at each digit, not at the end, keeps the product within 32 bits however long
        // the number is: "70000" reaches 7000, then stops at 65535.
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(version[i] - '0'), 0xFFFF);
        ++i;
      }
      parts.push_back(value);
      // A dot continues the run only when a digit follows, so the final dot of "4.5." ends it.
      if (i + 1 < version.size() && version[i] == '.' &&
          std::isdigit(static_cast<unsigned char>(version[i + 1]))) {
        ++i;
        continue;
      }
      break;
    }
    last = std::move(parts);
  }
  // Pads short runs with zeros and cuts long ones to their first four parts; text without digits
  // gives 0.
  last.resize(4, 0);
  uint64_t packed = 0;
  for (size_t part = 0; part < 4; ++part) packed = (packed << 16) | last[part];
  return static_cast<int64_t>(packed);
}

D3DADAPTER_IDENTIFIER9 BuildIdentifier(const AdapterModes& adapter, const GlProbe& probe) {
  D3DADAPTER_IDENTIFIER9 identifier{};
  CopyText(probe.version, identifier.Driver, sizeof identifier.Driver);
  CopyText(probe.renderer, identifier.Description, sizeof identifier.Description);
  CopyText(adapter.name, identifier.DeviceName, sizeof identifier.DeviceName);
  identifier.DriverVersion = DriverVersionFromGlVersion(probe.version);
  return identifier;
}

}  // namespace platform::gfx
