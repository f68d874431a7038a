#include <utility>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/current_device.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

constexpr uint32_t kScreenQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// One side of the texture coordinates: the source span in file pixels, scaled to the image's
// size in the texture when the image was reduced, then over the texture's size.
void SourceSpan(float first, float last, uint32_t imageSize, uint32_t sourceSize,
                uint32_t texSize, float* out0, float* out1) {
  if (imageSize != sourceSize && sourceSize != 0) {
    const float scale = static_cast<float>(imageSize) / static_cast<float>(sourceSize);
    first *= scale;
    last *= scale;
  }
  if (texSize == 0) {
    *out0 = *out1 = 0.0f;
    return;
  }
  *out0 = first / static_cast<float>(texSize);
  *out1 = last / static_cast<float>(texSize);
}

HRESULT DrawStrip(IDirect3DBaseTexture9* texture, const char* name, uint32_t fvf,
                  const void* vertices, uint32_t stride) {
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  if (!device) return E_FAIL;
  HRESULT hr = device->SetTexture(0, texture);
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "D3D_SetTexture", D3DErrorText(hr));
    return hr;
  }
  hr = device->SetFVF(fvf);
  if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride);
  if (FAILED(hr)) LogPrintf("%s: %s \"%s\"", "D3DTexture::DrawPrimitive", D3DErrorText(hr), name);
  return hr;
}

}  // namespace

HRESULT D3DTexture::DrawPrimitive(uint32_t fvf, const void* vertices, uint32_t stride) {
  return DrawStrip(texture.get(), NameForLog(), fvf, vertices, stride);
}

HRESULT D3DTexture::DrawPrimitive(D3DTexture* texture, uint32_t fvf, const void* vertices,
                                  uint32_t stride) {
  if (texture) return texture->DrawPrimitive(fvf, vertices, stride);
  return DrawStrip(nullptr, "no name", fvf, vertices, stride);
}

HRESULT D3DTexture::Draw(const float* dest, const float* src, D3DCOLOR color, float angle) {
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  if (src) {
    SourceSpan(src[0], src[2], imageWidth, sourceWidth, texWidth, &u0, &u1);
    SourceSpan(src[1], src[3], imageHeight, sourceHeight, texHeight, &v0, &v1);
  }
  // Pixel centres sit at integer coordinates: shift by half a pixel to cover whole pixels.
  const float left = dest[0] - 0.5f;
  const float top = dest[1] - 0.5f;
  const float right = dest[2] - 0.5f;
  const float bottom = dest[3] - 0.5f;
  ScreenVertex quad[4] = {
      {left, top, g_Depth2D, 1.0f, color, u0, v0},
      {right, top, g_Depth2D, 1.0f, color, u1, v0},
      {left, bottom, g_Depth2D, 1.0f, color, u0, v1},
      {right, bottom, g_Depth2D, 1.0f, color, u1, v1},
  };
  if (angle != 0.0f) {
    const float centreX = (dest[2] - dest[0]) * 0.5f + dest[0];
    const float centreY = (dest[3] - dest[1]) * 0.5f + dest[1];
    D3DXMATRIX toCentre, rotation, back, transform;
    D3DXMatrixTranslation(&toCentre, -centreX, -centreY, 0.0f);
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXMatrixTranslation(&back, centreX, centreY, 0.0f);
    D3DXMatrixMultiply(&transform, &toCentre, &rotation);
    D3DXMatrixMultiply(&transform, &transform, &back);
    D3DXVECTOR2 positions[4];
    for (int i = 0; i < 4; ++i) positions[i] = D3DXVECTOR2(quad[i].x, quad[i].y);
    D3DXVec2TransformCoordArray(positions, sizeof(D3DXVECTOR2), positions, sizeof(D3DXVECTOR2),
                                &transform, 4);
    for (int i = 0; i < 4; ++i) {
      quad[i].x = positions[i].x;
      quad[i].y = positions[i].y;
    }
  }
  return DrawPrimitive(kScreenQuadFvf, quad, sizeof(ScreenVertex));
}

HRESULT D3DTexture::DrawRect(const platform::win::RECT* dest, const platform::win::RECT* src,
                             D3DCOLOR color, float angle) {
  float destF[4] = {static_cast<float>(dest->left), static_cast<float>(dest->top),
                    static_cast<float>(dest->right), static_cast<float>(dest->bottom)};
  // The whole image in file pixels: Draw scales file pixels to a reduced image, so the image's
  // own (reduced) size here would pick only part of it.
  const uint32_t wholeWidth = sourceWidth != 0 ? sourceWidth : imageWidth;
  const uint32_t wholeHeight = sourceHeight != 0 ? sourceHeight : imageHeight;
  float srcF[4] = {0.0f, 0.0f, static_cast<float>(wholeWidth), static_cast<float>(wholeHeight)};
  if (src) {
    srcF[0] = static_cast<float>(src->left);
    srcF[1] = static_cast<float>(src->top);
    srcF[2] = static_cast<float>(src->right);
    srcF[3] = static_cast<float>(src->bottom);
  }
  if (src != nullptr && src->right < src->left) {
    // A negative width mirrors: the columns from left to left + |width| are read from right to
    // left, into the destination with its edges in order, so that the quad faces the viewer
    // whichever way round the caller gave them.
    srcF[0] = static_cast<float>(src->left) + static_cast<float>(src->left) - static_cast<float>(src->right);
    srcF[2] = static_cast<float>(src->left);
    if (destF[0] > destF[2]) std::swap(destF[0], destF[2]);
  }
  return Draw(destF, srcF, color, angle);
}
