#pragma once
// Skin information: named bones, each with an offset matrix (mesh space to bone space) and the
// vertices it moves with their weights, and the software skinning that applies bone matrices to
// a vertex buffer of the skin's layout.
#include <cstdint>

#include "platform/gfx/mesh/d3dx_mesh.h"

class ID3DXSkinInfo : public IUnknown {
 public:
  virtual uint32_t GetNumBones() = 0;
  virtual uint32_t GetNumVertices() = 0;
  // Null for a bone out of range or without a name.
  virtual const char* GetBoneName(uint32_t bone) = 0;
  virtual HRESULT SetBoneName(uint32_t bone, const char* name) = 0;
  // Null for a bone out of range.
  virtual D3DXMATRIX* GetBoneOffsetMatrix(uint32_t bone) = 0;
  virtual HRESULT SetBoneOffsetMatrix(uint32_t bone, const D3DXMATRIX* offset) = 0;
  // Replaces the bone's influences; refused (nothing changed) when a vertex index is not below
  // the vertex count.
  virtual HRESULT SetBoneInfluence(uint32_t bone, uint32_t numInfluences, const uint32_t* vertices,
                                   const float* weights) = 0;
  virtual uint32_t GetNumBoneInfluences(uint32_t bone) = 0;
  virtual HRESULT GetBoneInfluence(uint32_t bone, uint32_t* vertices, float* weights) = 0;

  // The layout of the vertex buffers given to UpdateSkinnedMesh.
  virtual HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) = 0;
  virtual HRESULT SetFVF(uint32_t fvf) = 0;
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
  virtual uint32_t GetFVF() = 0;

  // Writes every vertex of `source` into `destination`: the position as the weighted sum of
  // the position through each influencing bone's matrix, the normal likewise through the
  // inverse-transpose matrices (the bone matrices when those are null). A vertex no bone moves
  // is copied as it is.
  virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms,
                                    const D3DXMATRIX* boneInvTransposeTransforms,
                                    const void* source, void* destination) = 0;
  virtual HRESULT Clone(ID3DXSkinInfo** clone) = 0;
};

// Bones one skin may have; more (or more vertices than a mesh may have) is E_OUTOFMEMORY.
inline constexpr uint32_t kMaxSkinBones = 1u << 16;

HRESULT D3DXCreateSkinInfo(uint32_t numVertices, const D3DVERTEXELEMENT9* declaration,
                           uint32_t numBones, ID3DXSkinInfo** skinInfo);
HRESULT D3DXCreateSkinInfoFVF(uint32_t numVertices, uint32_t fvf, uint32_t numBones,
                              ID3DXSkinInfo** skinInfo);
