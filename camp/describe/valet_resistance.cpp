/*
 * Reduces passives to a best and a worst rate per condition and element, and grades such a pair.
 */
#include "camp/describe/valet_resistance.h"

#include <algorithm>

#include "camp/describe/description_texts.h"

namespace velkor::camp {
namespace {

constexpr int32_t kGradedConditionKind = 3;
constexpr int32_t kGradedElementKind = 5;

// The sign picks the side, so a resistance never cancels a weakness; 0 changes neither.
void widen_extremes(std::pair<float, float>& extremes, float rate) {
  if (rate > 0.0f) extremes.first = std::max(extremes.first, rate);
  if (rate < 0.0f) extremes.second = std::min(extremes.second, rate);
}

}  // namespace

resistance_grade_t rate_resistance(float best, float worst) {
  // Rounds to whole percents, so 0.796 counts as 80 and reaches grade 2. The best rate is tested
  // first: 0.3 with a worst of -0.9 is still grade 1.
  const int32_t p = static_cast<int32_t>(best * 100.0f + 0.5f);
  const int32_t q = static_cast<int32_t>(0.5f - worst * 100.0f);
  if (p > 99) return {3, 0xff000000u, text0(251)};
  if (p > 79) return {2, 0xff0000f0u, text0(252)};
  if (p > 0) return {1, 0xff0090f0u, text0(253)};
  if (q >= 80) return {-2, 0xfff09000u, text0(255)};
  if (q >= 1) return {-1, 0xfff00000u, text0(254)};
  return {0, 0xffa0a0a0u, text0(256)};
}

resistance_extremes_t collect_resistance_extremes(const std::vector<const info::passiveinf_t*>& passives) {
  resistance_extremes_t extremes;
  for (const info::passiveinf_t* record : passives) {
    // Entries start at (0, 0) on first use.
    if (record->kind == kGradedConditionKind) widen_extremes(extremes.conditions[record->value_id], record->scale);
    if (record->kind == kGradedElementKind) widen_extremes(extremes.elements[record->value_id], record->scale);
  }
  return extremes;
}

}  // namespace velkor::camp
