/*
 * Maps Direct3D formats to printable names and bit depths through a constant table searched from
 * the top. The display logging uses it for mode and surface descriptions.
 */
#include "device/graphics/application/d3d_application.h"

namespace {

struct FormatName {
  D3DFORMAT format;
  const char* name;
  int bits;
};

// Builds the enumerator and its text from one token, so they cannot drift apart: ROW(D16, 16)
// becomes { D3DFMT_D16, "D16", 16 }.
#define ROW(format, bits) \
  { D3DFMT_##format, #format, bits }
constexpr FormatName kFormatNames[] = {
    ROW(R3G3B2, 8),
    ROW(A8, 8),
    ROW(P8, 8),
    ROW(L8, 8),
    ROW(A4L4, 8),
    ROW(R5G6B5, 16),
    ROW(X1R5G5B5, 16),
    ROW(A1R5G5B5, 16),
    ROW(A4R4G4B4, 16),
    ROW(A8R3G3B2, 16),
    ROW(X4R4G4B4, 16),
    ROW(A8P8, 16),
    ROW(A8L8, 16),
    ROW(V8U8, 16),
    ROW(L6V5U5, 16),
    ROW(D16_LOCKABLE, 16),
    ROW(D15S1, 16),
    ROW(D16, 16),
    ROW(L16, 16),
    ROW(INDEX16, 16),
    ROW(R16F, 16),
    ROW(CxV8U8, 16),
    ROW(R8G8B8, 24),
    ROW(A8R8G8B8, 32),
    ROW(X8R8G8B8, 32),
    ROW(A2B10G10R10, 32),
    ROW(A8B8G8R8, 32),
    ROW(X8B8G8R8, 32),
    ROW(G16R16, 32),
    ROW(A2R10G10B10, 32),
    ROW(X8L8V8U8, 32),
    ROW(Q8W8V8U8, 32),
    ROW(V16U16, 32),
    ROW(A2W10V10U10, 32),
    ROW(D32, 32),
    ROW(D24S8, 32),
    ROW(D24X8, 32),
    ROW(D24X4S4, 32),
    ROW(D32F_LOCKABLE, 32),
    ROW(D24FS8, 32),
    ROW(INDEX32, 32),
    ROW(G16R16F, 32),
    ROW(R32F, 32),
    ROW(R8G8_B8G8, 32),
    ROW(G8R8_G8B8, 32),
    ROW(A16B16G16R16, 64),
    ROW(Q16W16V16U16, 64),
    ROW(A16B16G16R16F, 64),
    ROW(G32R32F, 64),
    ROW(A32B32G32R32F, 128),
    ROW(VERTEXDATA, 0),
    ROW(MULTI2_ARGB8, 0),
    ROW(DXT1, 0),
    ROW(DXT2, 0),
    ROW(DXT3, 0),
    ROW(DXT4, 0),
    ROW(DXT5, 0),
    ROW(YUY2, 0),
    ROW(UYVY, 0),
};
#undef ROW

}  // namespace

// bitsOut may be null when only the name is wanted. The returned text is a string literal that
// callers must not free. Zero bits alone does not mean an unknown format, since rows such as DXT1
// also carry 0.
const char* D3DFormatName(D3DFORMAT format, int* bitsOut) {
  for (const FormatName& row : kFormatNames) {
    if (row.format == format) {
      if (bitsOut) *bitsOut = row.bits;
      return row.name;
    }
  }
  if (bitsOut) *bitsOut = 0;
  return "Unknown";
}
