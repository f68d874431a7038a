/*
 * Loads or shares a field map for an effect and fades its model by rewriting vertex alpha. The
 * setters store the alphas and the easing, then ApplyToModel walks the model's containers with
 * ApplyFieldMapAlpha as visitor. A null easing gives each container one alpha; otherwise each
 * vertex gets its own from its place in the box measured at loading. Gradients start from the
 * colours kept in the mesh, not from the last written ones, so repeated fades do not add up.
 */
#include "effect/resources/effect_field_map.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "effect/resources/effect_texture_paths.h"
#include "model/extension/xfile_extend.h"
#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/bounding_box_mesh.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/skinning.h"
#include "model/object/vertex_declaration_elements.h"

namespace {

constexpr uint32_t kFieldMapMeshOptions = 0x110;  // managed vertex and index buffers
// Marks a container whose colours no longer share one alpha, so that the next uniform alpha is
// written whatever it is.
constexpr uint32_t kMixedAlpha = 0xFFFFFFFFu;

// Cuts the fraction off and clamps to 0..255: 127.5 gives 127. The negated test also sends NaN to
// 0, which a plain cast could not convert.
uint32_t AlphaByte(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

// The container's colours before any alpha, read from the mesh when none are kept yet.
bool KeepColours(D3DMesh* mesh, ID3DXMesh* target, int32_t offset) {
  if (!mesh->savedColors.empty()) return true;
  void* data = nullptr;
  if (FAILED(target->LockVertexBuffer(0, &data))) return false;
  const uint32_t stride = target->GetNumBytesPerVertex();
  mesh->savedColors.resize(target->GetNumVertices());
  for (uint32_t i = 0; i < target->GetNumVertices(); ++i) {
    std::memcpy(&mesh->savedColors[i], static_cast<uint8_t*>(data) + size_t{i} * stride + offset, sizeof(uint32_t));
  }
  target->UnlockVertexBuffer();
  return true;
}

void WriteGradient(const SEffectFieldMap& record, D3DMesh* mesh, ID3DXMesh* target, int32_t colourOffset,
                   int32_t positionOffset) {
  // When the colours lie in the container's own mesh, pending skinning jobs are finished before
  // its vertex buffer is locked.
  if (target == mesh->MeshData.pMesh && SkinningJobsPending()) FinishSkinningJobs();
  void* data = nullptr;
  if (FAILED(target->LockVertexBuffer(0, &data))) return;
  // Values other than 0 and 2 count as y, so the index stays within the three coordinates.
  const int axis = record.axis == 0 ? 0 : (record.axis == 2 ? 2 : 1);
  const float low = record.boundsMin[axis];
  const float span = record.boundsMax[axis] - low;
  const uint32_t stride = target->GetNumBytesPerVertex();
  // Bounded by both sizes, so neither the buffer nor the kept colours are read past their end.
  const uint32_t count = std::min<uint32_t>(target->GetNumVertices(), static_cast<uint32_t>(mesh->savedColors.size()));
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* vertex = static_cast<uint8_t*>(data) + size_t{i} * stride;
    float position[3];
    std::memcpy(position, vertex + positionOffset, sizeof position);
    const float t = (position[axis] - low) / span;
    float factor = record.alphaSecond + (record.alphaFirst - record.alphaSecond) * record.easing(t);
    // A box without depth along the axis gives no position on it: such vertices fade out.
    if (!(factor >= 0.0f)) factor = 0.0f;
    factor = std::min(factor, 1.0f);
    const uint32_t saved = mesh->savedColors[i];
    // Only the top byte changes; the colour itself comes from the kept value.
    const uint32_t colour = (saved & 0x00FFFFFFu) | (AlphaByte(static_cast<float>(saved >> 24) * factor) << 24);
    std::memcpy(vertex + colourOffset, &colour, sizeof colour);
  }
  target->UnlockVertexBuffer();
  mesh->alpha = kMixedAlpha;
}

// Visits containers only (frames and subset records pass); always goes on.
int ApplyFieldMapAlpha(CModel* model, D3DXFRAME*, D3DMesh* mesh, SModelSubset* subset, void* context) {
  if (mesh == nullptr || subset != nullptr || model->object == nullptr) return 1;
  const auto& record = *static_cast<const SEffectFieldMap*>(context);
  if (record.easing == nullptr) {
    // The stored alpha runs from 0 to 1 while the object takes a byte: 0.5 becomes 127.
    model->object->SetAlpha(mesh, AlphaByte(record.alphaFirst * 255.0f));
    return 1;
  }
  if (mesh->ColourMesh() == nullptr) return 1;
  // A mesh without colours gets white ones (kept as its colours before any alpha).
  if (FindDeclElement(mesh->ColourMesh(), D3DDECLUSAGE_COLOR, 0) < 0 &&
      FAILED(model->object->SetAlpha(mesh, 255))) {
    return 1;
  }
  // Fetched again, because giving the mesh colours may have put another mesh in place; the offsets
  // below must belong to the mesh that gets locked.
  ID3DXMesh* target = mesh->ColourMesh();
  const int32_t colourOffset = FindDeclElement(target, D3DDECLUSAGE_COLOR, 0);
  const int32_t positionOffset = FindDeclElement(target, D3DDECLUSAGE_POSITION, 0);
  if (colourOffset < 0 || positionOffset < 0 || !KeepColours(mesh, target, colourOffset)) return 1;
  WriteGradient(record, mesh, target, colourOffset, positionOffset);
  return 1;
}

}  // namespace

void SEffectFieldMap::ApplyToModel() {
  if (map == nullptr || map->model == nullptr || map->model->object == nullptr) return;
  SModelVisit& visit = ModelLayerState().visit;
  // The visitor and its context are state shared by the whole model layer. They are put back after
  // the walk, so that a caller's own settings survive this one.
  const SModelVisit saved = visit;
  visit.context = this;
  visit.visitor = ApplyFieldMapAlpha;
  map->model->ForEachSubset(map->model->object->rootFrame);
  visit = saved;
}

void SEffectFieldMap::SetAlpha(float alpha) {
  // Exact comparison spares rewriting every vertex when an effect sets the same alpha each frame.
  // A new record stands at 1, so setting 1 first writes nothing.
  if (alphaFirst == alpha && alphaSecond == alpha) return;
  alphaFirst = alphaSecond = alpha;
  // Selects the uniform branch of the visitor; a leftover easing would keep the gradient path.
  easing = nullptr;
  ApplyToModel();
}

void SEffectFieldMap::SetAlphaGradient(float first, float second) {
  if (alphaFirst == first && alphaSecond == second) return;
  alphaFirst = first;
  alphaSecond = second;
  easing = EaseLinear;
  axis = 1;
  ApplyToModel();
}

void SEffectFieldMap::Release() {
  if (map != nullptr) map->Release();
  map = nullptr;
}

// The old map goes first, so a failure on the way leaves the record without one. A shared map
// means a shared model: fades made through this record then show for its other holders too, and
// `noShare` gives the effect a model of its own.
bool LoadEffectFieldMap(SEffectFieldMap* fieldMap, const char* name, int kind, bool noShare) {
  if (fieldMap == nullptr) return false;
  fieldMap->Release();
  const char* keptPath = KeptEffectResourcePath("LoadEffectFieldMap", kind, name);
  if (keptPath == nullptr) return false;
  if (!noShare) {
    if (CFieldMap* loaded = FindFieldMapByModelPath(keptPath)) {
      loaded->AddRef();
      fieldMap->map = loaded;
    }
  }
  if (fieldMap->map == nullptr) {
    // Its own copy: loading the model may look other effect resources up.
    const std::string path(keptPath);
    // This reference passes to the record once the model is loaded; on a failed load it is
    // released here instead.
    CFieldMap* map = CFieldMap::Create();
    if (map == nullptr) return false;
    std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path.c_str());
    if (map->Load(path.c_str(), extend.get(), nullptr, nullptr, false, kFieldMapMeshOptions) == nullptr) {
      map->Release();
      return false;
    }
    fieldMap->map = map;
  }
  // The box starts inverted, so that the first point measured can replace both corners. It stays
  // inverted when the map has no model.
  fieldMap->boundsMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  fieldMap->boundsMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (CModel* model = fieldMap->map->model; model != nullptr && model->object != nullptr) {
    ComputeBoundingBoxMesh(model->object->rootFrame, &fieldMap->boundsMin, &fieldMap->boundsMax);
  }
  return true;
}
