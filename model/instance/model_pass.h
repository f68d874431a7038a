#pragma once
// Drawing the placed models in passes: for a draw group, a sub-layer (kEverySublayer: each in
// turn) and a pass mask, every matching subset of every model that takes part in passes, model
// by model or collected and sorted by depth.
#include <climits>
#include <cstdint>
#include <vector>

#include "model/instance/model_state.h"

inline constexpr int32_t kEverySublayer = INT_MAX;

// Set by the entry points and read by the walks; callbacks must not start another pass.
struct SModelPassState {
  int32_t group = 0;
  int32_t sublayer = 0;
  uint32_t mask = 0;
  void* context = nullptr;
};
SModelPassState& ModelPassState();

// One collected subset: its centre in view space and where it comes from.
struct SModelDrawItem {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  CModel* model = nullptr;
  D3DXFRAME* frame = nullptr;
  D3DMesh* mesh = nullptr;
  SModelSubset* subset = nullptr;
};

// The pass context of the sorted drawing.
struct SModelPassList {
  std::vector<SModelDrawItem> items;
  D3DXMATRIX view;
  void* callerValue = nullptr;
};

// While one lives, culling reads the device's view once and culls against it until
// ForgetHeldCullView, which a walk calls before it lets a callback run: a callback may change the
// view, the fog or the viewport, and the models after it are culled against what it left (read
// back only when the device counted a change of them, or the application's copies changed).
class CullViewHold {
 public:
  CullViewHold();
  ~CullViewHold();
  CullViewHold(const CullViewHold&) = delete;
  CullViewHold& operator=(const CullViewHold&) = delete;
};
void ForgetHeldCullView();

int DrawModelsPass(int32_t group, int32_t sublayer, uint32_t mask, void* passContext);
// False when the model's object holds no drawable record of the group at the sub-layer
// (kEverySublayer: at any), so that a pass of the group draws nothing of it. Known for the
// records as their set-up and per-frame callbacks leave them.
bool ModelHoldsPassGroup(const CModel& model, int32_t group, int32_t sublayer);
// Nearest first unless `backToFront`; subsets of equal depth keep the model list's order in
// the back-to-front order.
int DrawModelsSorted(bool backToFront, int32_t group, int32_t sublayer, uint32_t mask, void* callerValue);

// The model layer's pass entry points as the field renderer holds them.
struct SModelPassFunctions {
  int (*drawPass)(int32_t group, int32_t sublayer, uint32_t mask, void* passContext);
  int (*drawSorted)(bool backToFront, int32_t group, int32_t sublayer, uint32_t mask, void* callerValue);
  int32_t (*groupSublayerMax)(int32_t group);
};
const SModelPassFunctions& ModelPassFunctions();

// SetMaterial and SetTexture of stage 0 (a failure is logged and drawing goes on), then
// DrawSubset, whose result is returned.
HRESULT DrawSubsetWithMaterial(D3DMesh* mesh, uint32_t material);
