/*
 * Creates a plane's offscreen surface and fills it from an image file. A default-pool surface
 * comes with a system-memory twin: the image is decoded into the twin and then copied to the
 * device, and the twin stays for restoring after a reset. `LoadSurface` calls `CreateSurface` only
 * when the plane has no surface yet.
 */
#include <cstdlib>
#include <memory>

#include "vlib/text/cp932_file_part.h"
#include "device/graphics/application/current_device.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/application/device_format_fallback.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "vlib/text/error_text.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

// The file block is released with `free`, so the default `delete` of unique_ptr would not fit.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

}  // namespace

HRESULT D3DPlane::CreateSurface(uint32_t newWidth, uint32_t newHeight, D3DFORMAT format,
                                D3DPOOL newPool, const char* logName) {
  ReleaseSurfaces();
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  HRESULT hr = E_FAIL;
  if (device != nullptr) {
    hr = device->CreateOffscreenPlainSurface(newWidth, newHeight, format, newPool, surface.put(),
                                             nullptr);
    if (SUCCEEDED(hr) && newPool == D3DPOOL_DEFAULT) {
      hr = device->CreateOffscreenPlainSurface(newWidth, newHeight, format, D3DPOOL_SYSTEMMEM,
                                               sysSurface.put(), nullptr);
    }
  }
  if (FAILED(hr)) {
    // The second creation may have failed after the first worked; dropping both avoids a surface
    // that has no copy to restore it from. Size and pool keep their old values.
    ReleaseSurfaces();
    LogPrintf("%s: %s \"%s\"", "D3DPlane::CreateSurface", D3DErrorText(hr),
              logName ? logName : "(NULL)");
    return hr;
  }
  flags |= kHasSurface;
  width = static_cast<int32_t>(newWidth);
  height = static_cast<int32_t>(newHeight);
  pool = newPool;
  return hr;
}

HRESULT D3DPlane::LoadSurface(const char* fileName, D3DFORMAT format, D3DPOOL newPool) {
  // Offscreen plain surfaces can't be made in the managed pool; the default pool with its system
  // copy stands in for it.
  if (newPool == D3DPOOL_MANAGED) newPool = D3DPOOL_DEFAULT;
  uint32_t size = 0;
  std::unique_ptr<void, FreeBlock> data(
      fileName != nullptr ? LoadWholeFile(fileName, &size, 0) : nullptr);
  HRESULT hr = data ? S_OK : E_FAIL;
  // An existing surface is reused with its own size, format and pool, and the `format` and
  // `newPool` arguments then have no effect.
  if (SUCCEEDED(hr) && !surface) {
    D3DXIMAGE_INFO info{};
    hr = D3DXGetImageInfoFromFileInMemory(data.get(), size, &info);
    if (SUCCEEDED(hr)) {
      if (format == D3DFMT_UNKNOWN) format = info.Format;
      hr = ResolveDeviceFormat(D3DRTYPE_SURFACE, &format);
    }
    // CreateSurface logs its own failure.
    if (SUCCEEDED(hr)) {
      hr = CreateSurface(info.Width, info.Height, format, newPool, fileName);
      if (FAILED(hr)) return hr;
    }
  }
  if (SUCCEEDED(hr)) {
    IDirect3DSurface9* target = sysSurface ? sysSurface.get() : surface.get();
    // D3DX_FILTER_NONE means no scaling: an image that differs in size from a reused surface isn't
    // stretched to fit.
    hr = D3DXLoadSurfaceFromFileInMemory(target, palette.data(), nullptr, data.get(), size,
                                         nullptr, D3DX_FILTER_NONE, 0, nullptr);
    if (SUCCEEDED(hr) && sysSurface) {
      IDirect3DDevice9Ex* device = CurrentD3DDevice();
      hr = device != nullptr
               ? device->UpdateSurface(sysSurface.get(), nullptr, surface.get(), nullptr)
               : E_FAIL;
    }
  }
  if (SUCCEEDED(hr)) {
    if (!name) SetName(FilePartCp932(fileName).c_str());
    return hr;
  }
  // This also drops a surface that existed before the call, so a failed load leaves the plane with
  // none.
  ReleaseSurfaces();
  LogPrintf("%s: %s \"%s\"", "D3DPlane::LoadSurface", D3DErrorText(hr),
            fileName ? fileName : "(NULL)");
  return hr;
}
