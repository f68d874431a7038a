/*
 * Keeps the vertex format as a single FVF code in the pipeline state, where DrawPrimitiveUP reads
 * and decodes it for each draw. The calls for vertex declarations, streams, indices and buffers
 * return D3DERR_INVALIDCALL without reading their arguments.
 */
#include "platform/gfx/gl_device.h"

namespace platform::gfx {

HRESULT GlDevice::SetFVF(uint32_t fvf) {
  // Stored unchecked: a code the device cannot draw is accepted and read back by GetFVF, and shows
  // up as a failed DrawPrimitiveUP.
  pipeline_->fvf = fvf;
  return D3D_OK;
}

HRESULT GlDevice::GetFVF(uint32_t* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = pipeline_->fvf;
  return D3D_OK;
}

// The output pointer is not written, here or in the getters and creators below, so callers must
// check the result before using it.
HRESULT GlDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9*,
                                          IDirect3DVertexDeclaration9**) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9**) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::SetStreamSource(uint32_t, IDirect3DVertexBuffer9*, uint32_t, uint32_t) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::GetStreamSource(uint32_t, IDirect3DVertexBuffer9**, uint32_t*, uint32_t*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9*) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::GetIndices(IDirect3DIndexBuffer9**) { return D3DERR_INVALIDCALL; }
HRESULT GlDevice::CreateVertexBuffer(uint32_t, uint32_t, uint32_t, D3DPOOL,
                                     IDirect3DVertexBuffer9**, void*) {
  return D3DERR_INVALIDCALL;
}
HRESULT GlDevice::CreateIndexBuffer(uint32_t, uint32_t, D3DFORMAT, D3DPOOL,
                                    IDirect3DIndexBuffer9**, void*) {
  return D3DERR_INVALIDCALL;
}

}  // namespace platform::gfx
