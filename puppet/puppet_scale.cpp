// The display scale: the largest live override (negatives as 0), else the effective base, plus
// every live addition, never below 0.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "puppet/implement.h"

namespace velkor::puppet {
namespace {

using scale_list_t = std::unique_ptr<std::vector<std::weak_ptr<float>>>;

// Calls `use` with each live value that is a number; drops expired entries, and the list once empty.
template <class Use>
void each_live(scale_list_t& list, Use use) {
  if (!list) return;
  std::erase_if(*list, [&use](const std::weak_ptr<float>& entry) {
    const std::shared_ptr<float> value = entry.lock();
    if (!value) return true;
    if (!std::isnan(*value)) use(*value);
    return false;
  });
  if (list->empty()) list.reset();
}

}  // namespace

void implement_t::recompute_scale() {
  std::optional<float> largest;
  each_live(scale_overrides, [&largest](float value) {
    const float clamped = std::max(0.0f, value);
    largest = largest ? std::max(*largest, clamped) : clamped;
  });
  float sum = 0.0f;
  each_live(scale_additions, [&sum](float value) { sum += value; });
  display_scale = std::max(0.0f, largest.value_or(effective_base_scale) + sum);
}

void implement_t::set_scale(float base, float second_value) {
  second_scale = std::isnan(second_value) ? 0.0f : second_value;
  if (!std::isnan(base)) base_display_scale = base;
  const float effective = std::isnan(motion_scale_override) ? base_display_scale : motion_scale_override;
  if (effective != effective_base_scale) {
    effective_base_scale = effective;
    recompute_scale();
  }
}

}  // namespace velkor::puppet
