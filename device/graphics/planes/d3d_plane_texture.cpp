/*
 * Gives planes their textures: a blank one, one from an image file, or part of one that already
 * exists. Each way ends in a four-vertex strip whose texture coordinates cover just the wanted
 * pixels, since a texture can be larger than its image. The plane owns one reference to its
 * texture, dropped when the texture is replaced or the plane destroyed. `CopyBackBuffer` then
 * fills the image part from the screen.
 */
#include <cstdint>
#include <new>
#include <utility>

#include "vlib/text/cp932_file_part.h"
#include "device/graphics/application/current_device.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_texture.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

// The texture coordinate of pixel edge `pixels` in a texture of `textureSize` pixels.
float CoordinateOf(int64_t pixels, uint32_t textureSize) {
  // For example, edge 640 in a texture 1024 wide gives 0.625; a size of 0 gives 0 instead of
  // dividing by zero.
  return textureSize != 0 ? static_cast<float>(pixels) / static_cast<float>(textureSize) : 0.0f;
}

}  // namespace

HRESULT D3DPlane::CreateTexture(uint32_t newWidth, uint32_t newHeight, uint32_t usage,
                                D3DFORMAT format, uint32_t, bool takeSize) {
  // The old texture and vertices go before the new ones are made, so a failure doesn't bring them
  // back.
  DropTexture();
  ReleaseVB();
  // The `::` is needed, as the member of the same name hides the free function.
  HRESULT hr = ::CreateTexture(newWidth, newHeight, usage, format, D3DPOOL_DEFAULT, &texture);
  if (SUCCEEDED(hr)) {
    flags |= kHasTexture;
    float u0 = 0.0f;
    float u1 = CoordinateOf(newWidth, texture->texWidth);
    // Mirroring swaps the left and right coordinates: 0 to 0.625 becomes 0.625 to 0, while the
    // corners stay in place. The flag is the one kept from an earlier call, as there is no load
    // flag here.
    if ((flags & kMirrorU) != 0) std::swap(u0, u1);
    const auto quad = MakePlaneQuad(static_cast<float>(newWidth), static_cast<float>(newHeight),
                                    u0, u1, 0.0f, CoordinateOf(newHeight, texture->texHeight));
    flags |= kBlankTexture;
    hr = CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_SYSTEMMEM);
    // Without `takeSize` the plane keeps its former width, height and pool, though the quad has
    // the new size.
    if (SUCCEEDED(hr) && takeSize) {
      width = static_cast<int32_t>(texture->imageWidth);
      height = static_cast<int32_t>(texture->imageHeight);
      pool = D3DPOOL_DEFAULT;
    }
  }
  if (FAILED(hr)) LogPrintf("%s: %s", "D3DPlane::CreateTexture", D3DErrorText(hr));
  return hr;
}

HRESULT D3DPlane::LoadTexture(const char* fileName, uint32_t loadFlags, uint32_t usage,
                              D3DFORMAT format, D3DPOOL newPool) {
  DropTexture();
  ReleaseVB();
  HRESULT hr = ::LoadTexture(fileName, loadFlags, usage, format, newPool, &texture);
  if (SUCCEEDED(hr)) {
    flags |= kHasTexture;
    // A name set earlier is kept; otherwise the file part of the path becomes the name.
    if (!name) SetName(FilePartCp932(fileName).c_str());
    float u0 = 0.0f;
    float u1 = CoordinateOf(texture->imageWidth, texture->texWidth);
    // The load flag and the plane flag share one bit value. The plane flag is set or cleared to
    // match this load, so an old mirror setting doesn't carry over.
    if ((loadFlags & kMirrorU) != 0) {
      flags |= kMirrorU;
      std::swap(u0, u1);
    } else {
      flags &= ~kMirrorU;
    }
    const auto quad = MakePlaneQuad(static_cast<float>(texture->imageWidth),
                                    static_cast<float>(texture->imageHeight), u0, u1, 0.0f,
                                    CoordinateOf(texture->imageHeight, texture->texHeight));
    hr = CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_SYSTEMMEM);
    // The recorded size and pool change only once the quad exists; if `CreateVB` fails, the new
    // texture stays but these keep their old values.
    if (SUCCEEDED(hr)) {
      width = static_cast<int32_t>(texture->imageWidth);
      height = static_cast<int32_t>(texture->imageHeight);
      pool = newPool;
    }
  }
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DPlane::LoadTexture", D3DErrorText(hr),
              fileName ? fileName : "(NULL)");
  }
  return hr;
}

HRESULT D3DPlane::CopyBackBuffer() {
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  IDirect3DTexture9* target = texture != nullptr ? texture->Texture2D() : nullptr;
  HRESULT hr = device != nullptr && target != nullptr ? S_OK : E_FAIL;
  ComPtr<IDirect3DSurface9> from;
  ComPtr<IDirect3DSurface9> to;
  if (SUCCEEDED(hr)) hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, from.put());
  if (SUCCEEDED(hr)) hr = target->GetSurfaceLevel(0, to.put());
  if (SUCCEEDED(hr)) {
    // Only the image part is written; any texels beyond it keep their content, and the quad of
    // `LoadTexture` doesn't show them.
    const platform::win::RECT image{0, 0, static_cast<int32_t>(texture->imageWidth),
                                    static_cast<int32_t>(texture->imageHeight)};
    hr = device->StretchRect(from.get(), nullptr, to.get(), &image, D3DTEXF_LINEAR);
  }
  if (FAILED(hr)) LogPrintf("%s: %s \"%s\"", "D3DPlane::CopyBackBuffer", D3DErrorText(hr), NameForLog());
  return hr;
}

HRESULT CreatePlane(D3DTexture* texture, const platform::win::RECT* rect, D3DPlane** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (texture == nullptr) return E_POINTER;
  // Without a rectangle the whole texture is shown, including any part beyond the image, since
  // this takes the texture size and not the image size.
  platform::win::RECT area{0, 0, static_cast<int32_t>(texture->texWidth),
                           static_cast<int32_t>(texture->texHeight)};
  if (rect != nullptr) area = *rect;
  *out = new (std::nothrow) D3DPlane();
  if (*out == nullptr) return E_OUTOFMEMORY;
  // The quad is as large as the rectangle in texels: left 64 and right 128 in a texture 256 wide
  // give a width of 64 and u from 0.25 to 0.5.
  const auto quad = MakePlaneQuad(
      static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top),
      CoordinateOf(area.left, texture->texWidth), CoordinateOf(area.right, texture->texWidth),
      CoordinateOf(area.top, texture->texHeight), CoordinateOf(area.bottom, texture->texHeight));
  const HRESULT hr =
      (*out)->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_DEFAULT);
  // Taken even if `CreateVB` failed: the plane is handed out either way, and its destructor gives
  // back one reference.
  texture->AddRef();
  (*out)->texture = texture;
  (*out)->flags |= D3DPlane::kHasTexture;
  return hr;
}
