/*
 * Picks a texture format from an image file and the back buffer. SelectTextureFormat reads the
 * image's own format, and MapEffectTextureFormat then replaces those that do not suit the colour
 * depth.
 */
#include "effect/resources/texture_format_choice.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "device/graphics/application/d3d_application.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "vlib/files/file_layer.h"

namespace {

constexpr uint32_t kHeaderProbeBytes = 2048;

bool IsOneOf(D3DFORMAT format, std::initializer_list<D3DFORMAT> formats) {
  for (D3DFORMAT f : formats) {
    if (f == format) return true;
  }
  return false;
}

// 0 when the file cannot be read or its bytes name no format.
D3DFORMAT ImageFormatOf(const char* name, uint32_t maxBytes) {
  uint32_t size = 0;
  void* bytes = LoadWholeFile(name, &size, maxBytes);
  if (bytes == nullptr) return D3DFMT_UNKNOWN;
  D3DXIMAGE_INFO info{};
  const HRESULT result = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
  // The image info is a copy, so the bytes can go before the result is looked at.
  std::free(bytes);
  return SUCCEEDED(result) ? info.Format : D3DFMT_UNKNOWN;
}

}  // namespace

// Formats in none of the lists, such as the compressed ones, pass through unchanged. On a 16-bit
// back buffer, X8R8G8B8 has no alpha to keep and becomes R5G6B5, A8R8G8B8 becomes A4R4G4B4, and P8
// becomes A1R5G5B5.
D3DFORMAT MapEffectTextureFormat(D3DFORMAT image, D3DFORMAT backBuffer) {
  if (IsOneOf(backBuffer, {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8,
                           D3DFMT_X8B8G8R8})) {
    if (IsOneOf(image, {D3DFMT_A2B10G10R10, D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_A8P8,
                        D3DFMT_P8})) {
      return D3DFMT_A8R8G8B8;
    }
    return image;
  }
  if (IsOneOf(backBuffer, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                           D3DFMT_X4R4G4B4})) {
    if (IsOneOf(image, {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_X8B8G8R8})) return D3DFMT_R5G6B5;
    if (IsOneOf(image, {D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10, D3DFMT_A8B8G8R8, D3DFMT_A2R10G10B10,
                        D3DFMT_A16B16G16R16, D3DFMT_A8P8})) {
      return D3DFMT_A4R4G4B4;
    }
    if (image == D3DFMT_P8) return D3DFMT_A1R5G5B5;
    return image;
  }
  // Reached for other back buffers and for an unknown one; only the palette formats are replaced
  // here.
  if (IsOneOf(image, {D3DFMT_A8P8, D3DFMT_P8})) return D3DFMT_A8R8G8B8;
  return image;
}

D3DFORMAT SelectTextureFormat(const char* name) {
  if (name == nullptr) return D3DFMT_UNKNOWN;
  D3DFORMAT image = ImageFormatOf(name, kHeaderProbeBytes);
  // A format that the first bytes do not reveal gets a second try with the whole file, as a limit
  // of 0 means no limit.
  if (image == D3DFMT_UNKNOWN) image = ImageFormatOf(name, 0);
  const D3DFORMAT backBuffer =
      g_D3DApplication != nullptr ? g_D3DApplication->present.BackBufferFormat : D3DFMT_UNKNOWN;
  return MapEffectTextureFormat(image, backBuffer);
}
