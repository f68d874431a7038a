/*
 * Walks a frame tree, calling a visitor on each mesh container, and supplies visitors that find
 * materials and change or read textures and alpha. A visitor's 0 passes up through every level of
 * the recursion and ends the walk. FindFrame makes the same kind of walk over frame names.
 */
#include "model/object/mesh_container_walk.h"

#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/frame_chain.h"
#include "vlib/text/cp932_case.h"

// The chain's containers in order, then the children of its frames, the last frame's first.
int ForEachMeshContainer(void* context, D3DXFRAME* frame, MeshContainerVisitor visitor, void* parameter) {
  FrameChain chain;
  for (; frame; frame = frame->pFrameSibling) {
    for (D3DXMESHCONTAINER* mesh = frame->pMeshContainer; mesh; mesh = mesh->pNextMeshContainer) {
      if (visitor(context, frame, static_cast<D3DMesh*>(mesh), parameter) == 0) return 0;
    }
    chain.Push(frame);
  }
  // For siblings A and B with children A1 and B1, the order is A, B, B1, A1. A nested walk may
  // reallocate the shared stack, so frames are fetched by index on each turn and no pointer into
  // it is kept.
  for (size_t i = chain.Count(); i-- > 0;) {
    if (ForEachMeshContainer(context, chain.At(i)->pFrameFirstChild, visitor, parameter) == 0) return 0;
  }
  return 1;
}

int FindMaterialVisitor(void*, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto* find = static_cast<FindMaterialParameter*>(parameter);
  // Each container overwrites the index, so after a longer walk it tells only of the last one
  // visited. The vector, when given, tells which containers matched.
  const std::string wanted = LowerCaseCp932(find->name ? find->name : "");
  *find->index = -1;
  for (size_t i = 0; i < mesh->materialNames.size(); ++i) {
    const std::optional<std::string>& name = mesh->materialNames[i];
    if (name && LowerCaseCp932(*name) == wanted) {
      *find->index = static_cast<int32_t>(i);
      if (find->containers) find->containers->push_back(mesh);
      break;
    }
  }
  return 1;
}

int SetTextureVisitor(void*, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto* set = static_cast<SetTextureParameter*>(parameter);
  if (set->material >= mesh->NumMaterials || set->material >= mesh->textures.size()) return 0;
  D3DTexture*& slot = mesh->textures[set->material];
  // The new reference is taken before the old one is dropped, so that setting the texture already
  // in the slot cannot destroy it.
  if (set->texture) set->texture->AddRef();
  D3DTexture::ReleaseSlot(&slot);
  slot = set->texture;
  return 1;
}

int GetTextureVisitor(void*, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto* get = static_cast<GetTextureParameter*>(parameter);
  // The caller must start with a null texture. A container whose slot is null leaves it null and
  // the walk goes on to the next; once a texture is found, the next visit stops here.
  if (*get->texture || get->material >= mesh->textures.size()) return 0;
  D3DTexture* texture = mesh->textures[get->material];
  if (texture) texture->AddRef();
  *get->texture = texture;
  return 1;
}

int SetAlphaVisitor(void* context, D3DXFRAME*, D3DMesh* mesh, void* parameter) {
  auto* object = static_cast<D3DObject*>(context);
  // A failure stops the walk, so containers after it are not given the new alpha.
  return SUCCEEDED(object->SetAlpha(mesh, *static_cast<uint32_t*>(parameter))) ? 1 : 0;
}

// Matches the end of the name without regard to case: "arm" finds "Left_Arm". A null or empty
// suffix matches the first frame. Siblings are tried before children, so a shallower match in the
// chain wins.
D3DXFRAME* D3DObject::FindFrame(D3DXFRAME* frame, const char* suffix) {
  const std::string wanted = LowerCaseCp932(suffix ? suffix : "");
  FrameChain chain;
  for (; frame; frame = frame->pFrameSibling) {
    if (LowerCaseCp932(frame->Name ? frame->Name : "").ends_with(wanted)) return frame;
    chain.Push(frame);
  }
  for (size_t i = chain.Count(); i-- > 0;) {
    if (D3DXFRAME* found = FindFrame(chain.At(i)->pFrameFirstChild, suffix)) return found;
  }
  return nullptr;
}
