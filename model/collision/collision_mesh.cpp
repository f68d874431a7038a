/*
 * Keeps the list of living collision meshes, the pointer to the current one, and the marks of the
 * searches. The constructor and destructor add a mesh to the list and take it out, and Release
 * destroys a mesh when its last reference goes. A search needs ResetSearch first, since
 * TestAndMarkFace and TestAndMarkEdge set marks and never take one back.
 */
#include "model/collision/collision_mesh.h"

#include <algorithm>
#include <cfloat>

namespace {

// Every live mesh in construction order; the walker code runs on the main thread only.
std::vector<CollisionMesh*>& LiveMeshes() {
  static std::vector<CollisionMesh*> meshes;
  return meshes;
}

CollisionMesh* g_currentCollisionMesh = nullptr;

}  // namespace

void MakeCollisionMeshCurrent(CollisionMesh* mesh) { g_currentCollisionMesh = mesh; }

CollisionMesh* CurrentCollisionMesh() { return g_currentCollisionMesh; }

CollisionMesh::CollisionMesh() { LiveMeshes().push_back(this); }

CollisionMesh::~CollisionMesh() {
  std::vector<CollisionMesh*>& meshes = LiveMeshes();
  meshes.erase(std::find(meshes.begin(), meshes.end(), this));
  if (g_currentCollisionMesh == this) g_currentCollisionMesh = meshes.empty() ? nullptr : meshes.front();
}

int32_t CollisionMesh::Release() {
  // The count is kept in a local because the member is gone after the delete.
  const int32_t left = --refCount;
  if (left == 0) delete this;
  return left;
}

// The name, the reference count and the mesh's place in the live list stay, so a cleared mesh can
// be filled again.
void CollisionMesh::Clear() {
  attributeRanges.clear();
  materials.clear();
  indices.clear();
  adjacency.clear();
  positions.clear();
  normals.clear();
  visited.clear();
  faceCentres.clear();
  faceBoxCentres.clear();
  faceRadii.clear();
  faceInfos.clear();
  facePlanes.clear();
  pointInfos.clear();
  floorFacesByMaterial.clear();
  facesByMaterial.clear();
  faceMaterials.clear();
  floodStack.clear();
  texture.reset();
  for (std::vector<uint32_t>& list : sceneLists.lists) list.clear();
}

void CollisionMesh::ResetSearch() {
  std::fill(visited.begin(), visited.end(), 0u);
  bestDistance = FLT_MAX;
}

// Face f keeps its marks in word f / 8: bit f % 8 for itself, bits 8, 16 and 24 above that for
// its edges 0, 1 and 2.
bool CollisionMesh::TestAndMarkFace(uint32_t face) {
  uint32_t& word = visited[face / 8];
  const uint32_t bit = 1u << (face % 8);
  const bool marked = (word & bit) != 0;
  word |= bit;
  return marked;
}

bool CollisionMesh::TestAndMarkEdge(uint32_t face, uint32_t edge) {
  uint32_t& word = visited[face / 8];
  // Face 10 uses word 1: bit 2 for itself and bits 10, 18 and 26 for its edges. The highest bit, 7
  // + 24 = 31, just fits, so edge must be below 3.
  const uint32_t bit = 1u << (face % 8 + 8 * (edge + 1));
  const bool marked = (word & bit) != 0;
  word |= bit;
  return marked;
}
