/*
 * Packs material records and their texture names into one buffer: a first pass sums the bytes, a
 * second copies each record and appends its name.
 */
#include "platform/gfx/mesh_load/material_buffer.h"

#include <cstring>

namespace gfx_mesh_load {

HRESULT CreateMaterialBuffer(const std::vector<CollectedMaterial>& materials, ID3DXBuffer** buffer) {
  // Summed in 64 bits so that an oversized total reaches the check below instead of wrapping.
  uint64_t bytes = uint64_t{materials.size()} * sizeof(D3DXMATERIAL);
  for (const CollectedMaterial& material : materials)
    if (material.hasTexture) bytes += material.texture.size() + 1;
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  ComPtr<ID3DXBuffer> made;
  const HRESULT hr = D3DXCreateBuffer(static_cast<uint32_t>(bytes), made.put());
  if (FAILED(hr)) return hr;
  auto* records = static_cast<D3DXMATERIAL*>(made->GetBufferPointer());
  // Names start right after the last record; each takes its length plus a terminator.
  char* names = reinterpret_cast<char*>(records + materials.size());
  for (size_t i = 0; i < materials.size(); ++i) {
    records[i].MatD3D = materials[i].material;
    records[i].pTextureFilename = nullptr;
    if (!materials[i].hasTexture) continue;
    std::memcpy(names, materials[i].texture.c_str(), materials[i].texture.size() + 1);
    records[i].pTextureFilename = names;
    names += materials[i].texture.size() + 1;
  }
  *buffer = made.get();
  // The local pointer drops its reference on return, so the caller gets its own.
  made->AddRef();
  return D3D_OK;
}

}  // namespace gfx_mesh_load
