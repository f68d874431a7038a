/*
 * Keeps the single process-wide layer state, built on first use, and answers a group's highest
 * sub-layer from it.
 */
#include "model/instance/model_state.h"

SModelLayerState::SModelLayerState() { ResetGroupSublayers(groupSublayerMax); }

SModelLayerState& ModelLayerState() {
  static SModelLayerState state;
  return state;
}

int32_t GetGroupSublayerMax(int32_t group) {
  if (group < 0 || group >= kModelDrawGroups) return -1;
  return ModelLayerState().groupSublayerMax[group];
}
