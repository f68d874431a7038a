#pragma once
// Vertex and index buffers and vertex declarations of the device.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/unknown.h"

class IDirect3DVertexBuffer9 : public IUnknown {
 public:
  // `offset` and `size` in bytes; size 0 with offset 0 locks the whole buffer.
  virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IUnknown {
 public:
  virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown {
 public:
  // `count` receives the number of elements including the end marker; with `elements` null
  // only the count is given.
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) = 0;
};
