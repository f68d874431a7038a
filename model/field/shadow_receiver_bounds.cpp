/*
 * Measures the box around the vertices that receive shadows in a field's model.
 * ComputeShadowReceiverBox starts from an inverted box and passes it to the visitor through the
 * model layer's shared visit record; the visitor then widens it subset by subset during the walk.
 */
#include "model/field/shadow_receiver_bounds.h"

#include <cfloat>
#include <cstring>

#include "model/extension/material_extend.h"
#include "model/field/field_map.h"
#include "model/field/field_shadow.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/instance/model_subset.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"

namespace {

// "copy", "copya", "copym", "mask" and "anti": the groups that receive shadows.
bool ReceivingGroup(int32_t group) { return (group >= 1 && group <= 4) || group == 7; }

// The box is minimum x, y, z followed by maximum x, y, z. The two tests are independent because
// the first vertex has to set both ends.
void Widen(float* box, const float* position) {
  for (int axis = 0; axis < 3; ++axis) {
    if (position[axis] < box[axis]) box[axis] = position[axis];
    if (position[axis] > box[3 + axis]) box[3 + axis] = position[axis];
  }
}

}  // namespace

// Returns 1 in every case, also for subsets it skips.
int ShadowReceiverBoundsVisitor(CModel*, D3DXFRAME*, D3DMesh* mesh, SModelSubset* subset, void* box) {
  if (mesh == nullptr || subset == nullptr) return 1;
  if (!ReceivingGroup(subset->group) || !subset->owned || !(subset->passMask & kMaterialReceiver)) return 1;
  // A skinned mesh is measured in its bind pose when it has one, so the box does not depend on the
  // current animation.
  ID3DXMesh* source = mesh->IsSkinned() && mesh->bindPoseMesh ? mesh->bindPoseMesh : mesh->MeshData.pMesh;
  if (source == nullptr) return 1;
  void* data = nullptr;
  if (FAILED(source->LockVertexBuffer(0, &data))) return 1;
  const uint32_t stride = source->GetNumBytesPerVertex();
  const uint32_t count = source->GetNumVertices();
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (uint16_t index : subset->vertices) {
    if (index >= count || stride < 3 * sizeof(float)) continue;
    float position[3];
    // The position is read as three floats at the start of the vertex.
    std::memcpy(position, bytes + size_t{index} * stride, sizeof position);
    Widen(static_cast<float*>(box), position);
  }
  source->UnlockVertexBuffer();
  return 1;
}

void ComputeShadowReceiverBox(SFieldShadow& shadow, CFieldMap* map) {
  // Any real coordinate replaces these extremes. If nothing receives shadows the box stays
  // inverted, with its minimum above its maximum.
  float box[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
  CModel* model = map != nullptr ? map->model : nullptr;
  if (model != nullptr && model->object != nullptr) {
    // The record must be filled before the walk starts.
    SModelVisit& visit = ModelLayerState().visit;
    visit.visitor = &ShadowReceiverBoundsVisitor;
    visit.context = box;
    model->ForEachSubset(model->object->rootFrame);
  }
  shadow.box_min = D3DXVECTOR3(box[0], box[1], box[2]);
  shadow.box_max = D3DXVECTOR3(box[3], box[4], box[5]);
}
