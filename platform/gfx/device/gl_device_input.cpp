/*
 * Keeps the device's vertex input state and creates the objects that feed it. The setters record
 * the vertex layout, streams and index buffer in the shared `pipeline_`, skipping the write when
 * nothing differs, and the getters read them back. The layout is either an FVF code or a
 * declaration, and setting one displaces the other. A change to the layout or to a stream also
 * clears `heldVerticesKnown`, so whatever was known of the held vertices is not relied on
 * afterwards.
 */
#include <vector>

#include "platform/gfx/device/adapter_report.h"
#include "platform/gfx/resources/gl_buffers.h"
#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/resources/gl_vertex_declaration.h"
#include "platform/gfx/resources/vertex_format.h"

namespace platform::gfx {
namespace {

// Managed and scratch pools are refused for vertex and index buffers alike.
bool BufferPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_SYSTEMMEM; }

}  // namespace

HRESULT GlDevice::SetFVF(uint32_t fvf) {
  // The code alone is not enough to skip the work: with a declaration set `fvf` may be 0, and
  // SetFVF(0) must still drop that declaration.
  if (pipeline_->fvf == fvf && !pipeline_->declaration) return D3D_OK;
  pipeline_->fvf = fvf;
  pipeline_->declaration.reset();
  pipeline_->heldVerticesKnown = false;
  return D3D_OK;
}

HRESULT GlDevice::GetFVF(uint32_t* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = pipeline_->fvf;
  return D3D_OK;
}

HRESULT GlDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  // The result was nulled first, so each later failure leaves the caller with a null pointer
  // instead of a stale one.
  if (!elements) return D3DERR_INVALIDCALL;
  std::vector<D3DVERTEXELEMENT9> list;
  for (uint32_t i = 0;; ++i) {
    // The bound is tested before the entry is read, so at most MAXD3DDECLLENGTH entries are
    // touched, the end marker included.
    if (i >= MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;  // no end marker in reach
    if (elements[i].Stream == 0xFF) break;
    list.push_back(elements[i]);
  }
  for (const D3DVERTEXELEMENT9& e : list) {
    // Each element must be one the device can read; the position may come from an effect.
    if (!DescribeDeclaration({&e, 1}).elementCount) return D3DERR_INVALIDCALL;
  }
  // Elements that pass one by one can still fail to fit together. If describing three of them as a
  // whole yields only two, the declaration is refused rather than made with an element missing.
  const VertexInput input = DescribeDeclaration(list);
  if (input.elementCount != list.size()) return D3DERR_INVALIDCALL;
  // The end marker goes back only now, as the count above has to compare real elements alone.
  list.push_back(D3DDECL_END());
  *declaration = new GlVertexDeclaration(std::move(list), input);
  return D3D_OK;
}

HRESULT GlDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  // Meshes set theirs before every subset they draw.
  if (declaration && pipeline_->declaration.get() == declaration) return D3D_OK;
  pipeline_->heldVerticesKnown = false;
  // The cast is unchecked, so the pointer must be null or a GlVertexDeclaration.
  pipeline_->declaration =
      ComPtr<GlVertexDeclaration>::Share(static_cast<GlVertexDeclaration*>(declaration));
  // Passing null clears the declaration but leaves the FVF code as it was; only a real declaration
  // zeroes it.
  if (declaration) pipeline_->fvf = 0;
  return D3D_OK;
}

HRESULT GlDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = pipeline_->declaration.get();
  // The caller gets a reference of its own and has to release it. With no declaration set, the
  // call succeeds and hands back null.
  if (*declaration) (*declaration)->AddRef();
  return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer,
                                  uint32_t offset, uint32_t stride) {
  if (stream >= FixedFunctionDevice::kStreams || stride > kMaxStreamStride) {
    return D3DERR_INVALIDCALL;
  }
  FixedFunctionDevice::Stream& slot = pipeline_->streams[stream];
  auto* vertices = static_cast<GlVertexBuffer*>(buffer);
  // Buffer, offset and stride must all match to skip; the same buffer at a new offset means
  // different vertices.
  if (slot.buffer.get() == vertices && slot.offset == offset && slot.stride == stride) return D3D_OK;
  slot.buffer = ComPtr<GlVertexBuffer>::Share(vertices);
  slot.offset = offset;
  slot.stride = stride;
  pipeline_->heldVerticesKnown = false;
  return D3D_OK;
}

HRESULT GlDevice::GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer,
                                  uint32_t* offset, uint32_t* stride) {
  // All three outputs are required, and nothing is written when the call is refused.
  if (!buffer || !offset || !stride || stream >= FixedFunctionDevice::kStreams) {
    return D3DERR_INVALIDCALL;
  }
  const FixedFunctionDevice::Stream& slot = pipeline_->streams[stream];
  *buffer = slot.buffer.get();
  if (*buffer) (*buffer)->AddRef();
  *offset = slot.offset;
  *stride = slot.stride;
  return D3D_OK;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
  // Unlike the stream setter, this leaves `heldVerticesKnown` alone, since new indices do not
  // alter the vertices.
  if (pipeline_->indices.get() == indices) return D3D_OK;
  pipeline_->indices = ComPtr<GlIndexBuffer>::Share(static_cast<GlIndexBuffer*>(indices));
  return D3D_OK;
}

HRESULT GlDevice::GetIndices(IDirect3DIndexBuffer9** indices) {
  if (!indices) return D3DERR_INVALIDCALL;
  *indices = pipeline_->indices.get();
  if (*indices) (*indices)->AddRef();
  return D3D_OK;
}

// Buffers are plain memory until a draw needs them, so they may be made on any thread.
HRESULT GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, void* sharedHandle) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (sharedHandle || !BufferPool(pool) || length == 0) return D3DERR_INVALIDCALL;
  // A buffer with an FVF code must hold at least one whole vertex: at a stride of 32, a length of
  // 31 is refused and 32 passes. Code 0 means no fixed layout, so there is nothing to measure
  // against.
  if (fvf != 0) {
    const uint32_t stride = FvfStride(fvf);
    if (stride == 0 || length < stride) return D3DERR_INVALIDCALL;
  }
  // Too large a size is reported as lack of memory, not as a bad call, so callers can tell the two
  // apart.
  if (length > BufferStorage::kMaxBytes) return D3DERR_OUTOFVIDEOMEMORY;
  const D3DVERTEXBUFFER_DESC desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length,
                                  fvf};
  *buffer = new GlVertexBuffer(desc, pipeline_->graveyard);
  return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                                    void* sharedHandle) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The format gives the width of each index, so nothing but 16-bit and 32-bit indices is
  // accepted.
  if (sharedHandle || !BufferPool(pool) || length == 0 ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  if (length > BufferStorage::kMaxBytes) return D3DERR_OUTOFVIDEOMEMORY;
  const D3DINDEXBUFFER_DESC desc{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  *buffer = new GlIndexBuffer(desc, pipeline_->graveyard);
  return D3D_OK;
}

}  // namespace platform::gfx
