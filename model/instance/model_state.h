#pragma once
// What the model layer shares process-wide: the global model clock, the highest sub-layer of
// each draw group over all models, the visit that subset walks read, the subset set-up of
// loads and the flag that holds back the sub-layer recomputation while many models change.
#include <cstdint>

#include "model/instance/model_info.h"

// Gives a new record its group, sub-layer, passes, callbacks and owned options; a negative
// result stops the preparation with that error.
using SubsetSetupCallback = HRESULT (*)(CModel* model, D3DXFRAME* frame, D3DMesh* mesh, SModelSubset* subset,
                                        void* context);
// 0 stops the whole walk; a negative result skips what lies below (the frame's containers, the
// container's records); a positive one goes on.
using SubsetVisitor = int (*)(CModel* model, D3DXFRAME* frame, D3DMesh* mesh, SModelSubset* subset, void* context);

// Set by the caller right before a walk; walks must not nest.
struct SModelVisit {
  void* context = nullptr;
  SubsetVisitor visitor = nullptr;
  uint32_t mask = 0;
  double frameTime = 0.0;
};

struct SModelLayerState {
  SModelLayerState();

  double globalClock = 0.0;
  int32_t groupSublayerMax[kModelDrawGroups];
  SModelVisit visit;
  // The set-up of the load under way and its context.
  SubsetSetupCallback setup = nullptr;
  void* setupContext = nullptr;
  // What loads install as their set-up: the field material set-up.
  SubsetSetupCallback fieldMaterialSetup = nullptr;
  bool suppressSublayerRanges = false;
  // Raised whenever records may have changed group or sub-layer, or models their objects: the
  // pass drawing retakes the groups its models hold, and DrawModels recomputes the sub-layer
  // ranges while `sublayerRangesStale`.
  uint32_t recordsGeneration = 1;
  bool sublayerRangesStale = true;
};

SModelLayerState& ModelLayerState();

// Records of models changed group or sub-layer, or models took or lost objects.
void NoteModelRecordsChanged();
// Recomputes each listed model object's highest sub-layer per group, and the values over all
// models; nothing while the recomputation is held back.
void UpdateModelSublayerRanges();
// Holds the recomputation back while the outermost one lives (many models loaded or released
// at once) and recomputes once when it ends.
class SublayerRangesBatch {
 public:
  SublayerRangesBatch();
  ~SublayerRangesBatch();
  SublayerRangesBatch(const SublayerRangesBatch&) = delete;
  SublayerRangesBatch& operator=(const SublayerRangesBatch&) = delete;

 private:
  bool outermost_;
};
// The value over all models of that group; -1 for a group out of range.
int32_t GetGroupSublayerMax(int32_t group);
