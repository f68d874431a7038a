/*
 * Fills a rectangle with one colour by drawing pre-transformed vertices directly from memory, so
 * no vertex buffer is needed. The integer-rectangle version converts its corners and hands over to
 * the float version, which finds the back buffer size itself when given no rectangle. The vertex
 * format and the texture of stage 0 are changed on the device and not restored.
 */
#include "device/graphics/application/d3d_application.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

struct ColoredScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
// The size is the stride given to DrawPrimitiveUP and must match the vertex format: four floats
// and one colour, 16 + 4 bytes.
static_assert(sizeof(ColoredScreenVertex) == 20);

HRESULT Failed(const char* operation, HRESULT hr) {
  LogPrintf("%s: %s", operation, GetErrorText(static_cast<uint32_t>(hr)));
  return hr;
}

}  // namespace

HRESULT D3D_ColorFill(const float* rect, D3DCOLOR color) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->device) return E_FAIL;
  IDirect3DDevice9Ex* device = app->device.get();
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  if (rect) {
    left = rect[0];
    top = rect[1];
    right = rect[2];
    bottom = rect[3];
  } else {
    ComPtr<IDirect3DSurface9> backBuffer;
    D3DSURFACE_DESC desc{};
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.put());
    if (SUCCEEDED(hr)) hr = backBuffer->GetDesc(&desc);
    if (FAILED(hr)) return Failed("D3D_ColorFill", hr);
    // Pixel centres lie on integers, so the edges half a pixel out cover every pixel.
    left = -0.5f;
    top = -0.5f;
    // A 1280-pixel width spans -0.5 to 1279.5.
    right = static_cast<float>(desc.Width) - 0.5f;
    bottom = static_cast<float>(desc.Height) - 0.5f;
  }
  const float z = g_Depth2D;
  // Strip order: the triangles are vertices 0-1-2 and 1-2-3, sharing the diagonal from top right
  // to bottom left.
  const ColoredScreenVertex vertices[4] = {
      {left, top, z, 1.0f, color},
      {right, top, z, 1.0f, color},
      {left, bottom, z, 1.0f, color},
      {right, bottom, z, 1.0f, color},
  };
  HRESULT hr = device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  if (FAILED(hr)) return Failed("D3D_ColorFill", hr);
  // The vertices carry no texture coordinates, so a texture left bound could tint the fill.
  hr = device->SetTexture(0, nullptr);
  if (FAILED(hr)) return Failed("D3D_SetTexture", hr);
  hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(ColoredScreenVertex));
  if (FAILED(hr)) return Failed("D3D_ColorFill", hr);
  return hr;
}

HRESULT D3D_ColorFillRect(const platform::win::RECT* rect, D3DCOLOR color) {
  if (!rect) return D3D_ColorFill(nullptr, color);
  const float corners[4] = {static_cast<float>(rect->left), static_cast<float>(rect->top),
                            static_cast<float>(rect->right), static_cast<float>(rect->bottom)};
  return D3D_ColorFill(corners, color);
}
