// The subset records of a model object's containers: made on a container's first use by
// models, freed when no model uses the object any more.
#include <algorithm>
#include <new>

#include "device/graphics/application/d3d_application.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/instance/subset_vertices.h"
#include "model/mesh_bounds.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/skinning.h"

namespace {

// Travels through the container walk as its untyped parameter: takes the model in and brings the
// error out. It starts at S_OK, so a hierarchy without containers counts as prepared.
struct Preparation {
  CModel* model;
  HRESULT result = S_OK;
};

void Widen(SModelInfo& info, const D3DXVECTOR3& low, const D3DXVECTOR3& high) {
  info.boxMin = D3DXVECTOR3(std::min(info.boxMin.x, low.x), std::min(info.boxMin.y, low.y),
                            std::min(info.boxMin.z, low.z));
  info.boxMax = D3DXVECTOR3(std::max(info.boxMax.x, high.x), std::max(info.boxMax.y, high.y),
                            std::max(info.boxMax.z, high.z));
}

// Makes only what is still lacking, so an attribute table read at load time, as for skinned
// containers, is kept.
HRESULT MakeContainerArrays(D3DMesh* mesh) {
  if (mesh->attributeTable.empty() && mesh->MeshData.pMesh) {
    const HRESULT read = mesh->ReadAttributeTable();
    if (FAILED(read)) return read;
  }
  if (mesh->secondTextures.empty()) mesh->secondTextures.assign(mesh->NumMaterials, nullptr);
  if (!mesh->subsets) {
    SModelSubset* records = new (std::nothrow) SModelSubset[mesh->NumMaterials];
    if (!records) return E_OUTOFMEMORY;
    // The deleter is stored with the array, because what new[] made has to go through delete[].
    mesh->subsets = {records, [](SModelSubset* made) { delete[] made; }};
  }
  return S_OK;
}

HRESULT WidenByContainer(SModelInfo& info, D3DXFRAME* frame, D3DMesh* mesh) {
  // The box is measured on the skinned vertices and through the application's world matrix, so
  // placing and skinning the container come before it. A container without a mesh succeeds and
  // leaves the box as it was.
  HRESULT result = D3DMesh::SetWorld(frame, mesh);
  if (SUCCEEDED(result)) result = SkinMeshContainerNow(mesh);
  if (FAILED(result) || !mesh->MeshData.pMesh) return result;
  D3DXVECTOR3 low, high;
  result = ComputeMeshBounds(mesh->MeshData.pMesh, &low, &high, &g_D3DApplication->world);
  if (SUCCEEDED(result)) Widen(info, low, high);
  return result;
}

// Fills one record per material, in material order, and hands it to the load's set-up. The index,
// vertices and centre are written first, so the set-up can already read them; its first negative
// result ends the loop.
HRESULT SetUpRecords(CModel* model, D3DXFRAME* frame, D3DMesh* mesh) {
  const SModelLayerState& state = ModelLayerState();
  SModelSubset* records = mesh->subsets.get();
  for (uint32_t i = 0; i < mesh->NumMaterials; ++i) {
    // A set-up may replace the container's mesh with one of another vertex layout.
    ID3DXMesh* working = mesh->MeshData.pMesh;
    SModelSubset& record = records[i];
    record.index = i;
    record.vertices = working ? ReadSubsetVertices(working, mesh->attributeTable, i) : std::vector<uint16_t>();
    // A material that no face uses keeps its record, so records and materials stay matched by
    // index, but it gets neither a centre nor a set-up.
    if (record.vertices.empty()) continue;
    record.centre = SubsetCentre(working, record.vertices);
    if (!state.setup) continue;
    const HRESULT result = state.setup(model, frame, mesh, &record, state.setupContext);
    if (result < 0) return result;
  }
  return S_OK;
}

HRESULT PrepareContainer(CModel* model, D3DXFRAME* frame, D3DMesh* mesh) {
  // Only the first use does the work: over three calls the count goes 1, 2, 3, and the second and
  // third return here with the records already made.
  if (mesh->subsetUseCount++ != 0) return S_OK;
  HRESULT result = MakeContainerArrays(mesh);
  if (FAILED(result)) return result;
  // The object's model info has to exist before its subsets are prepared, since the box and the
  // sub-layer values are gathered in it.
  SModelInfo* info = model->object->modelInfo.get();
  if (!info) return E_FAIL;
  result = WidenByContainer(*info, frame, mesh);
  if (FAILED(result)) return result;
  result = SetUpRecords(model, frame, mesh);
  if (FAILED(result)) return result;
  const SModelSubset* records = mesh->subsets.get();
  // Comes after the set-ups, because they may move a record from its defaults, group 1 and
  // sub-layer 0.
  for (uint32_t i = 0; i < mesh->NumMaterials; ++i)
    RaiseGroupSublayer(info->groupSublayerMax, records[i].group, records[i].sublayer);
  return S_OK;
}

int PrepareVisitor(void*, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  auto& preparation = *static_cast<Preparation*>(parameter);
  preparation.result = PrepareContainer(preparation.model, frame, mesh);
  // Answering 0 ends the walk at the first failure, so no later container's success overwrites the
  // error that PrepareSubsets returns.
  return FAILED(preparation.result) ? 0 : 1;
}

int ReleaseVisitor(void*, D3DXFRAME*, D3DMesh* mesh, void*) {
  // Counterpart of the count in PrepareContainer: the records go when the count is back at 0, and
  // a container without records is passed over.
  if (mesh->subsets && --mesh->subsetUseCount == 0) mesh->subsets.reset();
  return 1;
}

}  // namespace

SModelSubset* SubsetsOf(D3DMesh* mesh) { return mesh->subsets.get(); }

// Answers 0 while there are no records, even if the container has materials, so a loop up to this
// count never indexes a null array.
uint32_t SubsetCountOf(const D3DMesh* mesh) { return mesh->subsets ? mesh->NumMaterials : 0; }

HRESULT CModel::PrepareSubsets(D3DXFRAME* frame) {
  Preparation preparation{this};
  ForEachMeshContainer(nullptr, frame, PrepareVisitor, &preparation);
  return preparation.result;
}

void CModel::ReleaseSubsets(D3DObject* object, void*) {
  ForEachMeshContainer(nullptr, object->rootFrame, ReleaseVisitor, nullptr);
  object->modelInfo.reset();
}
