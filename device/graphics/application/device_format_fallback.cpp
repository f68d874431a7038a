/*
 * Asks the adapter whether the format works with the current back buffer format, and lowers it
 * until one is accepted. At most four checks are made, as from A8R8G8B8 through A4R4G4B4 and
 * X8R8G8B8 to R5G6B5.
 */
#include "device/graphics/application/device_format_fallback.h"

#include "device/graphics/application/d3d_application.h"

HRESULT ResolveDeviceFormat(D3DRESOURCETYPE type, D3DFORMAT* format) {
  D3DApplication* app = g_D3DApplication;
  if (app == nullptr || !app->d3d) return E_FAIL;
  for (;;) {
    const HRESULT hr = app->d3d->CheckDeviceFormat(app->adapter, D3DDEVTYPE_HAL,
                                                   app->present.BackBufferFormat, 0, type, *format);
    if (SUCCEEDED(hr)) return hr;
    switch (*format) {
      case D3DFMT_A8R8G8B8:
        *format = D3DFMT_A4R4G4B4;
        break;
      case D3DFMT_X8R8G8B8:
        *format = D3DFMT_R5G6B5;
        break;
      case D3DFMT_R5G6B5:
        // The caller's format is left at R5G6B5.
        return hr;
      default:
        *format = D3DFMT_X8R8G8B8;
        break;
    }
  }
}
