#pragma once
// The hierarchy loader the model objects call: D3DX's, unless another is put in its place (a
// test that needs the loader to fail in a particular way).
#include "platform/gfx/mesh_load/d3dx_mesh_load.h"

using MeshHierarchyLoader = HRESULT (*)(const void* memory, uint32_t sizeOfMemory, uint32_t meshOptions,
                                        IDirect3DDevice9Ex* device, ID3DXAllocateHierarchy* allocator,
                                        ID3DXLoadUserData* userDataLoader, D3DXFRAME** frameHierarchy,
                                        ID3DXAnimationController** animController);

MeshHierarchyLoader CurrentMeshHierarchyLoader();
// Null puts D3DX's loader back. Returns the loader replaced.
MeshHierarchyLoader ReplaceMeshHierarchyLoader(MeshHierarchyLoader loader);

// The caller's mesh options as the loader is given them: managed buffers become system-memory
// ones unless they are write-only or dynamic.
uint32_t MeshLoadOptions(uint32_t callerOptions);
// The options of the one retry after running out of memory, or 0 when there is none (both
// buffers already have a pool).
uint32_t SystemMemoryRetryOptions(uint32_t options);
