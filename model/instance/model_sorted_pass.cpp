// Drawing the models' subsets of a pass collected into one list and sorted by view depth.
#include "device/graphics/application/d3d_application.h"
#include "model/instance/cull_flip_guard.h"
#include "model/instance/model.h"
#include "model/instance/model_pass.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"
#include "model/object/skinning.h"
#include "vlib/buffered_stable_sort.h"

namespace {

struct SortedPass {
  SModelPassList list;
  std::vector<SModelDrawItem> sortBuffer;
};

// Kept between frames so that a steady scene allocates nothing.
SortedPass& TheSortedPass() {
  static SortedPass pass;
  return pass;
}

struct CollectWalk {
  CModel* model;
  SModelPassList* list;
  HRESULT result = S_OK;
};

bool Collected(const SModelSubset& record, const SModelPassState& pass) {
  return !record.vertices.empty() && (record.passMask & pass.mask) && record.group == pass.group &&
         (pass.sublayer == kEverySublayer || record.sublayer == pass.sublayer);
}

// The first matching record places the container: SetWorld sets the device's world matrix, which
// is read back and joined with the pass's view into `toView`; later records of the container reuse
// it. A container without a match is not placed.
int CollectContainer(void*, D3DXFRAME* frame, D3DMesh* mesh, void* parameter) {
  auto& walk = *static_cast<CollectWalk*>(parameter);
  const SModelPassState& pass = ModelPassState();
  SModelSubset* records = SubsetsOf(mesh);
  D3DXMATRIX toView;
  bool placed = false;
  for (uint32_t i = 0; records && i < SubsetCountOf(mesh); ++i) {
    SModelSubset& record = records[i];
    if (!Collected(record, pass)) continue;
    if (!placed) {
      walk.result = D3DMesh::SetWorld(frame, mesh);
      if (FAILED(walk.result)) return 0;
      D3DXMATRIX world;
      g_D3DApplication->device->GetTransform(D3DTS_WORLD, &world);
      toView = world * walk.list->view;
      placed = true;
    }
    D3DXVECTOR3 centre;
    D3DXVec3TransformCoord(&centre, &record.centre, &toView);
    // The item points at the record itself, so the object's records must stay where they are until
    // the list is drawn.
    walk.list->items.push_back(SModelDrawItem{centre.x, centre.y, centre.z, walk.model, frame, mesh, &record});
  }
  return 1;
}

// false when a draw failed and the drawing must end.
bool DrawItem(const SModelDrawItem& item, const SModelDrawItem* previous, SModelPassList& list) {
  CModel* model = item.model;
  if (!previous || previous->model != model) model->PlaceFrames();
  if (!previous || previous->frame != item.frame || previous->mesh != item.mesh) {
    if (FAILED(D3DMesh::SetWorld(item.frame, item.mesh))) return false;
  }
  const SModelSubset& record = *item.subset;
  // A nonzero answer to the opening call (1) means the callback took over the item: the drawing
  // and the closing call (0) are both skipped, and the pass goes on. It gets the record's own
  // group, sub-layer and mask, not those of the pass.
  if (model->passCallback && model->passCallback(model, 1, record.group, record.sublayer, record.passMask, &list,
                                                 model->passUserData))
    return true;
  HRESULT result = S_OK;
  // A record's own draw function that returns zero leaves the subset to the plain material
  // drawing; its return value never ends the pass.
  if (!record.draw || !record.draw(model, item.frame, item.mesh, item.subset, &list))
    result = DrawSubsetWithMaterial(item.mesh, record.index);
  if (model->passCallback)
    model->passCallback(model, 0, record.group, record.sublayer, record.passMask, &list, model->passUserData);
  return SUCCEEDED(result);
}

void CollectSortDraw(SortedPass& sorted, bool backToFront) {
  SModelPassList& list = sorted.list;
  const SModelPassState& pass = ModelPassState();
  // The pass callbacks are called per item, so a model without items of the pass is passed by.
  // Collecting runs no callback, so the view stays as read for the first model.
  {
    const CullViewHold held;
    for (CModel* model : ModelList()) {
      if ((model->flags & CModel::kFlagPassDrawn) && ModelHoldsPassGroup(*model, pass.group, pass.sublayer))
        model->CollectPassItems();
    }
  }
  // Greatest depth first, with equal depths in collecting order. Depths A 5, B 9, C 5 sort to B,
  // A, C; back to front draws them so, and nearest first reads from the end: C, A, B.
  velkor::buffered_stable_sort_with(list.items.begin(), list.items.end(), sorted.sortBuffer,
                                    [](const SModelDrawItem& a, const SModelDrawItem& b) { return a.z > b.z; });
  const size_t count = list.items.size();
  const SModelDrawItem* previous = nullptr;
  for (size_t n = 0; n < count; ++n) {
    const SModelDrawItem& item = list.items[backToFront ? n : count - 1 - n];
    // A failure drops the rest of this sub-layer only; DrawModelsSorted still goes on to the next
    // one.
    if (!DrawItem(item, previous, list)) break;
    previous = &item;
  }
  list.items.clear();
}

}  // namespace

// Appends to the list found in the pass state's context, so it works only inside a sorted pass,
// where DrawModelsSorted has put an SModelPassList there.
HRESULT CModel::CollectPassItems() {
  if (!IsVisible()) return 0;
  PlaceFrames();
  CullFlipGuard mirrored((flags & kFlagMirrored) != 0);
  CollectWalk walk{this, static_cast<SModelPassList*>(ModelPassState().context)};
  ForEachMeshContainer(nullptr, object->rootFrame, CollectContainer, &walk);
  return walk.result;
}

int DrawModelsSorted(bool backToFront, int32_t group, int32_t sublayer, uint32_t mask, void* callerValue) {
  if (!g_D3DApplication || !g_D3DApplication->device) return 0;
  SortedPass& sorted = TheSortedPass();
  SModelPassList& list = sorted.list;
  g_D3DApplication->device->GetTransform(D3DTS_VIEW, &list.view);
  SkinningBarrier();
  list.items.clear();
  list.callerValue = callerValue;
  SModelPassState& pass = ModelPassState();
  pass = SModelPassState{group, sublayer, mask, &list};
  if (sublayer != kEverySublayer) {
    CollectSortDraw(sorted, backToFront);
    return 0;
  }
  // Each sub-layer is collected, sorted and drawn by itself, so depth orders subsets only within
  // one: with a highest of 2, sub-layer 0 is drawn before 1, and 1 before 2.
  const int32_t highest = GetGroupSublayerMax(group);
  for (int32_t i = 0; i <= highest; ++i) {
    pass.sublayer = i;
    CollectSortDraw(sorted, backToFront);
  }
  return 0;
}
