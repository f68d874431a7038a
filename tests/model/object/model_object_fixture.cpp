/*
 * Builds the cubes, frames, containers, animation sets and controllers that the model tests start
 * from. Creation results are checked with EXPECT, which marks the running test as failed but lets
 * it go on, so a helper can still return null. Raw pointers from the D3DX creators go straight
 * into a ComPtr, which takes over the reference they hand out. Containers and frames come from
 * AllocateHierarchy and are linked into the tree by hand, as a loader would do.
 */
#include "tests/model/object/model_object_fixture.h"

#include <cstring>

#include <gtest/gtest.h>

namespace model_test {

namespace {

// `normal` points out of the cube and `up` is a unit vector at right angles to it; the third axis
// of the side is worked out from these two.
struct CubeSide {
  D3DXVECTOR3 normal;
  D3DXVECTOR3 up;
};

// Attribute 0 for the first three sides, 1 for the rest.
const CubeSide kSides[6] = {
    {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, -1, 0}, {0, 0, 1}},
};

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

ObjectPtr NewObject() { return ObjectPtr(new D3DObject()); }

ComPtr<ID3DXMesh> MakeCubeMesh(IDirect3DDevice9Ex* device, uint32_t fvf) {
  ID3DXMesh* raw = nullptr;
  // Six sides of two triangles make 12 faces. Each side has its own four vertices, 24 in all,
  // because a corner shared between sides could not hold three different normals.
  EXPECT_EQ(D3DXCreateMeshFVF(12, 24, D3DXMESH_SYSTEMMEM, fvf, device, &raw), D3D_OK);
  ComPtr<ID3DXMesh> mesh = ComPtr<ID3DXMesh>::Adopt(raw);
  if (!mesh) return mesh;
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  void* vertexData = nullptr;
  // Indices are 16 bits wide because the mesh is created without D3DXMESH_32BIT.
  uint16_t* indices = nullptr;
  uint32_t* attributes = nullptr;
  mesh->LockVertexBuffer(0, &vertexData);
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices));
  mesh->LockAttributeBuffer(0, &attributes);
  auto* bytes = static_cast<uint8_t*>(vertexData);
  std::memset(bytes, 0, size_t{stride} * 24);
  for (uint32_t side = 0; side < 6; ++side) {
    const D3DXVECTOR3 n = kSides[side].normal;
    const D3DXVECTOR3 v = kSides[side].up;
    // Crossing `up` with the inward normal gives the viewer's right as seen from outside. For the
    // first side, (0,1,0) x (0,0,1) = (1,0,0), so the corners run top left (-1,1,-1), top right,
    // bottom right, bottom left, which is clockwise.
    const D3DXVECTOR3 u = Cross(v, D3DXVECTOR3(-n.x, -n.y, -n.z));
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (uint32_t c = 0; c < 4; ++c) {
      const float position[3] = {n.x + u.x * corners[c][0] + v.x * corners[c][1],
                                 n.y + u.y * corners[c][0] + v.y * corners[c][1],
                                 n.z + u.z * corners[c][0] + v.z * corners[c][1]};
      uint8_t* vertex = bytes + size_t{side * 4 + c} * stride;
      std::memcpy(vertex, position, sizeof position);
      // An FVF vertex puts the normal straight after the 12 bytes of an XYZ position, so `fvf`
      // must include D3DFVF_XYZ for this offset to hold.
      if (fvf & D3DFVF_NORMAL) std::memcpy(vertex + 12, &n, sizeof n);
    }
    const uint16_t base = static_cast<uint16_t>(side * 4);
    // Both triangles share the diagonal from corner 0 to corner 2: side 1 starts at vertex 4 and
    // gives 4,5,6 and 4,6,7.
    const uint16_t face[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                              base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
    std::memcpy(indices + side * 6, face, sizeof face);
    // Each side owns two faces in a row: side 2 marks faces 4 and 5 with 0, side 3 marks faces 6
    // and 7 with 1.
    attributes[side * 2] = attributes[side * 2 + 1] = side < 3 ? 0 : 1;
  }
  mesh->UnlockAttributeBuffer();
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return mesh;
}

D3DXMATERIAL Material(uint32_t argb, const char* texture) {
  D3DXMATERIAL material{};
  // The components are stored as red, green, blue, alpha, while `argb` has alpha in its top byte:
  // 0xFFFF0000 becomes 1, 0, 0, 1.
  material.MatD3D.Diffuse = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                             (argb >> 24) / 255.0f};
  // Only the pointer is kept, so the string must outlive the material. The cast is needed because
  // the field is not const.
  material.pTextureFilename = const_cast<char*>(texture);
  return material;
}

D3DMesh* AddContainer(AllocateHierarchy& hooks, D3DXFRAME* frame, const char* name, ID3DXMesh* mesh,
                      const std::vector<D3DXMATERIAL>& materials) {
  const D3DXMESHDATA data{D3DXMESHTYPE_MESH, mesh};
  D3DXMESHCONTAINER* container = nullptr;
  EXPECT_EQ(hooks.CreateMeshContainer(name, &data, materials.data(), nullptr,
                                      static_cast<uint32_t>(materials.size()), nullptr, nullptr, &container),
            S_OK);
  if (container) {
    // Links the new container in front: after adding A and then B, the frame holds B, then A. On
    // failure the frame is left as it was and null is returned.
    container->pNextMeshContainer = frame->pMeshContainer;
    frame->pMeshContainer = container;
  }
  return static_cast<D3DMesh*>(container);
}

D3DMesh* AddSkinnedCube(AllocateHierarchy& hooks, D3DXFRAME* frame, const char* boneName) {
  const ComPtr<ID3DXMesh> cube = MakeCubeMesh(nullptr, D3DFVF_XYZ | D3DFVF_NORMAL);
  ID3DXSkinInfo* rawSkin = nullptr;
  // The vertex count and format must be those of the cube, since influences refer to its vertices
  // by number.
  EXPECT_EQ(D3DXCreateSkinInfoFVF(24, D3DFVF_XYZ | D3DFVF_NORMAL, 1, &rawSkin), S_OK);
  const ComPtr<ID3DXSkinInfo> skin = ComPtr<ID3DXSkinInfo>::Adopt(rawSkin);
  skin->SetBoneName(0, boneName);
  uint32_t vertices[24];
  float weights[24];
  for (uint32_t i = 0; i < 24; ++i) {
    vertices[i] = i;
    // One bone carries the full weight of each vertex, so the weights of a vertex add up to 1.
    weights[i] = 1.0f;
  }
  skin->SetBoneInfluence(0, 24, vertices, weights);
  const D3DXMESHDATA data{D3DXMESHTYPE_MESH, cube.get()};
  const D3DXMATERIAL materials[2] = {Material(0xFFFF0000), Material(0xFF00FF00)};
  D3DXMESHCONTAINER* container = nullptr;
  EXPECT_EQ(hooks.CreateMeshContainer("cube", &data, materials, nullptr, 2, nullptr, skin.get(), &container), S_OK);
  if (container) {
    container->pNextMeshContainer = frame->pMeshContainer;
    frame->pMeshContainer = container;
  }
  return static_cast<D3DMesh*>(container);
}

// The frame comes back unlinked, from hooks that have no object; the caller has to put it into a
// tree.
D3DFrame* NewFrame(const char* name) {
  AllocateHierarchy hooks(nullptr);
  D3DXFRAME* frame = nullptr;
  EXPECT_EQ(hooks.CreateFrame(name, &frame), S_OK);
  return static_cast<D3DFrame*>(frame);
}

ComPtr<ID3DXKeyframedAnimationSet> MakeSet(const char* name, double seconds, const char* output,
                                           D3DXPLAYBACK_TYPE playback) {
  ID3DXKeyframedAnimationSet* raw = nullptr;
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet(name, 4800.0, playback, 1, 0, nullptr, &raw), D3D_OK);
  ComPtr<ID3DXKeyframedAnimationSet> set = ComPtr<ID3DXKeyframedAnimationSet>::Adopt(raw);
  // Key times are in ticks, not seconds: half a second ends at 2400.
  const float end = static_cast<float>(seconds * 4800.0);
  const D3DXKEY_VECTOR3 keys[2] = {{0.0f, {0, 0, 0}}, {end, {1, 0, 0}}};
  uint32_t index = 0;
  EXPECT_EQ(set->RegisterAnimationSRTKeys(output, 0, 0, 2, nullptr, nullptr, keys, &index), D3D_OK);
  return set;
}

ComPtr<ID3DXAnimationController> MakeController(const std::vector<ID3DXAnimationSet*>& sets) {
  ID3DXAnimationController* raw = nullptr;
  // Room for 8 outputs, 8 sets, 2 tracks and 30 events; a ninth set would fail to register.
  EXPECT_EQ(D3DXCreateAnimationController(8, 8, 2, 30, &raw), D3D_OK);
  ComPtr<ID3DXAnimationController> controller = ComPtr<ID3DXAnimationController>::Adopt(raw);
  for (ID3DXAnimationSet* set : sets) EXPECT_EQ(controller->RegisterAnimationSet(set), D3D_OK);
  return controller;
}

}  // namespace model_test
