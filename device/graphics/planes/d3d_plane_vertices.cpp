/*
 * Keeps a plane's vertices twice: untransformed bytes in `vertices`, and their transformed form in
 * the device's vertex buffer. CreateVB stores the caller's bytes, makes the buffer and has
 * Transform(true) fill it; RemakeVB_TVertex2 widens the stored vertices and goes through CreateVB
 * again. Transform starts from the stored copy, so repeated moves do not pile up rounding errors,
 * and it refreshes `bounds` as it writes. Transform(false) writes only what the flags ask for, so
 * kMoved, kRecolour or kRealpha must be set before it; kTransformFlags is cleared afterwards, even
 * on failure.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/current_device.h"
#include "device/graphics/planes/d3d_plane.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

// Bytes per vertex; 0 marks a format the plane cannot hold, which CreateVB refuses.
uint32_t StrideOf(uint32_t fvf) {
  if (fvf == kPlaneFvf1) return sizeof(PlaneVertex);
  if (fvf == kPlaneFvf2) return sizeof(PlaneVertex2);
  return 0;
}

// Where the untransformed picture goes: T(-pivot), the mirrors, S(|scale|), RZ(angle),
// T(position), with row vectors, left to right.
D3DXMATRIX PlaneMatrix(const D3DPlane& plane) {
  D3DXMATRIX m;
  D3DXMATRIX step;
  D3DXMatrixTranslation(&m, -plane.pivot.x, -plane.pivot.y, 0.0f);
  // A half turn about the other axis negates the coordinate, leaving fabs for the scaling. With
  // pivot.x 10, scale.x -2, angle 0 and position.x 100, x = 13 goes 3, -3, -6, 94.
  if (plane.scale.x < 0.0f) m *= *D3DXMatrixRotationY(&step, D3DX_PI);
  if (plane.scale.y < 0.0f) m *= *D3DXMatrixRotationX(&step, D3DX_PI);
  m *= *D3DXMatrixScaling(&step, std::fabs(plane.scale.x), std::fabs(plane.scale.y), 1.0f);
  m *= *D3DXMatrixRotationZ(&step, plane.angle);
  m *= *D3DXMatrixTranslation(&step, plane.position.x, plane.position.y, plane.position.z);
  return m;
}

}  // namespace

// Corners run in triangle strip order. The half-pixel shift makes the quad cover whole pixels: a
// width of 64 spans -0.5 to 63.5, pixels 0 to 63.
std::array<PlaneVertex, 4> MakePlaneQuad(float width, float height, float u0, float u1, float v0,
                                         float v1) {
  return {{
      {-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF, u0, v0},
      {width - 0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF, u1, v0},
      {-0.5f, height - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, u0, v1},
      {width - 0.5f, height - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, u1, v1},
  }};
}

void D3DPlane::ReleaseVB() {
  vertexBuffer.reset();
  vertices.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  vertices.shrink_to_fit();
  flags &= ~kHasVertexBuffer;
}

HRESULT D3DPlane::CreateVB(D3DPRIMITIVETYPE type, uint32_t newFvf, const void* newVertices,
                           uint32_t count, uint32_t usage, D3DPOOL newPool) {
  ReleaseVB();
  const uint32_t newStride = StrideOf(newFvf);
  if (newStride == 0) {
    LogPrintf("%s: invalid fvf format.", "D3DPlane::CreateVB");
    return E_INVALIDARG;
  }
  HRESULT hr = S_OK;
  // Multiplied in 64 bits so that the size check below works: 200,000,000 vertices of 28 bytes are
  // 5,600,000,000, which would wrap to 1,305,032,704 in 32 bits.
  const uint64_t bytes = static_cast<uint64_t>(count) * newStride;
  if (newVertices == nullptr && count != 0) {
    hr = E_POINTER;
  } else if (bytes > UINT32_MAX) {
    hr = E_OUTOFMEMORY;
  } else {
    try {
      // Every vertex starts as the default one; the caller's bytes then cover them.
      vertices.resize(static_cast<size_t>(bytes));
      const PlaneVertex2 blank{0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f, 0.0f, 0.0f};
      for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(vertices.data() + static_cast<size_t>(i) * newStride, &blank, newStride);
      }
      if (count != 0) std::memcpy(vertices.data(), newVertices, static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  IDirect3DDevice9Ex* device =
      g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (SUCCEEDED(hr)) {
    hr = device != nullptr
             ? device->CreateVertexBuffer(static_cast<uint32_t>(bytes), usage, newFvf, newPool,
                                          vertexBuffer.put(), nullptr)
             : E_FAIL;
  }
  if (FAILED(hr)) {
    // Also drops the stored copy, so a failed call leaves neither vertices nor buffer.
    ReleaseVB();
    LogPrintf("%s: %s \"%s\"", "D3DPlane::CreateVB", D3DErrorText(hr), NameForLog());
    return hr;
  }
  flags |= kHasVertexBuffer;
  primitiveType = type;
  fvf = newFvf;
  stride = newStride;
  vertexCount = count;
  // The new buffer has no defined contents yet, so every field must be written, whatever the flags
  // say.
  return Transform(true);
}

HRESULT D3DPlane::RemakeVB_TVertex2() {
  if (fvf == kPlaneFvf2) return S_OK;
  if (vertices.empty() || fvf != kPlaneFvf1) return E_FAIL;
  // A separate vector, because CreateVB frees `vertices` before it reads its input.
  std::vector<PlaneVertex2> converted(vertexCount);
  for (uint32_t i = 0; i < vertexCount; ++i) {
    PlaneVertex from;
    std::memcpy(&from, vertices.data() + static_cast<size_t>(i) * sizeof(PlaneVertex),
                sizeof(from));
    // The second coordinate pair starts as a copy of the first.
    converted[i] = {from.x, from.y, from.z, from.rhw, from.color, from.u, from.v, from.u, from.v};
  }
  uint32_t usage = 0;
  D3DPOOL bufferPool = D3DPOOL_SYSTEMMEM;
  // Read before CreateVB releases the old buffer, so that the new one keeps its usage and pool.
  D3DVERTEXBUFFER_DESC desc{};
  if (vertexBuffer && SUCCEEDED(vertexBuffer->GetDesc(&desc))) {
    usage = desc.Usage;
    bufferPool = desc.Pool;
  }
  const HRESULT hr =
      CreateVB(primitiveType, kPlaneFvf2, converted.data(), vertexCount, usage, bufferPool);
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DPlane::RemakeVB_TVertex2", D3DErrorText(hr), NameForLog());
  }
  return hr;
}

HRESULT D3DPlane::Transform(bool full) {
  const D3DXMATRIX m = PlaneMatrix(*this);
  // Inverted limits, so the first vertex replaces all four; with no vertices written they stay
  // inverted.
  bounds.minX = FLT_MAX;
  bounds.minY = FLT_MAX;
  bounds.maxX = -FLT_MAX;
  bounds.maxY = -FLT_MAX;
  void* locked = nullptr;
  HRESULT hr = vertexBuffer ? vertexBuffer->Lock(0, 0, &locked, 0) : E_FAIL;
  // Never reads past the stored copy; a stride of 0 divides by 1 instead.
  const size_t available = std::min<size_t>(vertexCount, vertices.size() / (stride ? stride : 1));
  if (SUCCEEDED(hr)) {
    auto* out = static_cast<uint8_t*>(locked);
    for (size_t i = 0; i < available; ++i) {
      const uint8_t* source = vertices.data() + i * stride;
      uint8_t* dest = out + i * stride;
      // The first 28 bytes are the same in both layouts.
      PlaneVertex s;
      PlaneVertex d;
      std::memcpy(&s, source, sizeof(s));
      // Starts from what the buffer holds, so a partial update keeps the fields it does not set.
      std::memcpy(&d, dest, sizeof(d));
      if (full) {
        d.rhw = s.rhw;
        d.color = s.color;
        d.u = s.u;
        d.v = s.v;
        if (stride == sizeof(PlaneVertex2)) {
          std::memcpy(dest + sizeof(PlaneVertex), source + sizeof(PlaneVertex), 8);
        }
      }
      if (full || (flags & kMoved) != 0) {
        D3DXVECTOR4 result;
        // Transforms the point half a pixel on, then shifts back, so scaling keeps the edges on
        // pixel borders. At scale 2 with no pivot or offset, -0.5 and 9.5 become -0.5 and 19.5,
        // not -1 and 19.
        if ((flags & kPixelCentre) != 0) {
          const D3DXVECTOR2 centre(s.x + 0.5f, s.y + 0.5f);
          D3DXVec2Transform(&result, &centre, &m);
          d.x = result.x - 0.5f;
          d.y = result.y - 0.5f;
        } else {
          const D3DXVECTOR2 point(s.x, s.y);
          D3DXVec2Transform(&result, &point, &m);
          d.x = result.x;
          d.y = result.y;
        }
        d.z = std::clamp(result.z, 0.0f, 1.0f);
      }
      if ((flags & kRecolour) != 0) d.color = colour;
      // Takes the stored colour with only the alpha replaced, so it overrides kRecolour when both
      // are set: 0xFF102030 with `colour` 0x80FFFFFF gives 0x80102030.
      if ((flags & kRealpha) != 0) d.color = (s.color & 0x00FFFFFF) | (colour & 0xFF000000);
      std::memcpy(dest, &d, sizeof(d));
      bounds.minX = std::min(bounds.minX, d.x);
      bounds.minY = std::min(bounds.minY, d.y);
      bounds.maxX = std::max(bounds.maxX, d.x);
      bounds.maxY = std::max(bounds.maxY, d.y);
    }
    hr = vertexBuffer->Unlock();
  }
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DPlane::Transform", D3DErrorText(hr), NameForLog());
  }
  flags &= ~kTransformFlags;
  return hr;
}
