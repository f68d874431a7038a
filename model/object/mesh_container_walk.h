#pragma once
// Walks over the mesh containers of a frame tree and the visitors other parts of the engine
// use with it. Order: the frame's containers in chain order, then the next sibling's subtree,
// then the first child's subtree.
#include <cstdint>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"

struct D3DMesh;
class D3DTexture;

// A result of 0 stops the walk.
using MeshContainerVisitor = int (*)(void* context, D3DXFRAME* frame, D3DMesh* mesh, void* parameter);

// 0 when a visitor stopped the walk, else 1.
int ForEachMeshContainer(void* context, D3DXFRAME* frame, MeshContainerVisitor visitor, void* parameter);

struct FindMaterialParameter {
  int32_t* index;
  std::vector<D3DMesh*>* containers;  // may be null
  const char* name;
};
// index := the first material named `name` (case-insensitive) in the container, and the
// container joins the vector; -1 when it has none. Always goes on.
int FindMaterialVisitor(void* context, D3DXFRAME* frame, D3DMesh* mesh, void* parameter);

struct SetTextureParameter {
  uint32_t material;
  D3DTexture* texture;  // may be null
};
// Replaces the container's texture of that material; stops when the index is beyond the
// materials.
int SetTextureVisitor(void* context, D3DXFRAME* frame, D3DMesh* mesh, void* parameter);

struct GetTextureParameter {
  uint32_t material;
  D3DTexture** texture;
};
// Hands out the container's texture of that material (one reference); stops when the slot is
// already filled or the index is beyond the materials.
int GetTextureVisitor(void* context, D3DXFRAME* frame, D3DMesh* mesh, void* parameter);

// The parameter points at a uint32_t alpha; the context is the D3DObject.
int SetAlphaVisitor(void* context, D3DXFRAME* frame, D3DMesh* mesh, void* parameter);
