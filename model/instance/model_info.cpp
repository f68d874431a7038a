/*
 * Resets each draw group's highest sub-layer to -1 and raises it as larger ones are reported,
 * ignoring groups out of range.
 */
#include "model/instance/model_info.h"

SModelInfo::SModelInfo() { ResetGroupSublayers(groupSublayerMax); }

void ResetGroupSublayers(int32_t (&values)[kModelDrawGroups]) {
  for (int32_t& value : values) value = -1;
}

void RaiseGroupSublayer(int32_t (&values)[kModelDrawGroups], int32_t group, int32_t sublayer) {
  if (group < 0 || group >= kModelDrawGroups) return;
  if (sublayer > values[group]) values[group] = sublayer;
}
