/*
 * Creates a file object, registers the standard templates, then enumerates the memory block;
 * templates come first because data objects are parsed against them.
 */
#include "platform/gfx/mesh_load/xfile_opening.h"

namespace gfx_mesh_load {

// The result is nulled first, so early failures leave no stale pointer.
HRESULT OpenXFileInMemory(const void* memory, uint32_t size, ID3DXFileEnumObject** top) {
  *top = nullptr;
  if (!memory) return D3DERR_INVALIDCALL;
  ComPtr<ID3DXFile> file;
  HRESULT hr = D3DXFileCreate(file.put());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES))) return hr;
  const D3DXF_FILELOADMEMORY source{memory, size, nullptr};
  return file->CreateEnumObject(&source, D3DXF_FILELOAD_FROMMEMORY, top);
}

}  // namespace gfx_mesh_load
