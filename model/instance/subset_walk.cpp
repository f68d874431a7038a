// The walk of a model's subsets that the visit's visitor steers: frames, their containers and
// the containers' records, in the container walk's order.
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_mesh.h"
#include "model/object/frame_chain.h"

namespace {

// 0 when the visitor stopped the walk.
int VisitContainer(CModel* model, D3DXFRAME* frame, D3DMesh* mesh, const SModelVisit& visit) {
  const int answer = visit.visitor(model, frame, mesh, nullptr, visit.context);
  if (answer <= 0) return answer == 0 ? 0 : 1;
  SModelSubset* records = SubsetsOf(mesh);
  for (uint32_t i = 0; records && i < SubsetCountOf(mesh); ++i) {
    if (visit.visitor(model, frame, mesh, &records[i], visit.context) == 0) return 0;
  }
  return 1;
}

}  // namespace

// Frames in the container walk's order (see FrameChain).
int CModel::ForEachSubset(D3DXFRAME* frame) {
  const SModelVisit& visit = ModelLayerState().visit;
  if (!visit.visitor) return 1;
  FrameChain chain;
  for (; frame; frame = frame->pFrameSibling) {
    const int answer = visit.visitor(this, frame, nullptr, nullptr, visit.context);
    if (answer == 0) return 0;
    for (D3DXMESHCONTAINER* mesh = frame->pMeshContainer; answer > 0 && mesh; mesh = mesh->pNextMeshContainer) {
      if (VisitContainer(this, frame, static_cast<D3DMesh*>(mesh), visit) == 0) return 0;
    }
    chain.Push(frame);
  }
  for (size_t i = chain.Count(); i-- > 0;) {
    if (ForEachSubset(chain.At(i)->pFrameFirstChild) == 0) return 0;
  }
  return 1;
}
