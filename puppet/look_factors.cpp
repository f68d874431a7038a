#include "puppet/look_factors.h"

#include <algorithm>

namespace velkor::puppet {
namespace {

template <class T>
std::vector<std::shared_ptr<T>> live_values(std::unique_ptr<factor_list_t<T>>& list) {
  std::vector<std::shared_ptr<T>> live = take_live(list->values);
  if (list->values.empty()) list.reset();
  return live;
}

}  // namespace

float combine_alpha(std::unique_ptr<factor_list_t<double>>& list) {
  double product = 1.0;
  for (const auto& value : live_values(list)) product *= *value;
  return static_cast<float>(product);
}

float combine_brightness(std::unique_ptr<factor_list_t<float>>& list) {
  float product = 1.0f;
  for (const auto& value : live_values(list)) product *= *value;
  return product;
}

D3DCOLOR combine_colours(std::unique_ptr<factor_list_t<D3DXCOLOR>>& list) {
  const auto live = live_values(list);
  if (live.empty()) return 0xffffffff;
  D3DXCOLOR combined = *live.front();
  for (std::size_t i = 1; i < live.size(); ++i) {
    combined.r = std::min(combined.r, live[i]->r);
    combined.g = std::min(combined.g, live[i]->g);
    combined.b = std::min(combined.b, live[i]->b);
    combined.a *= live[i]->a;
  }
  return static_cast<D3DCOLOR>(combined);
}

}  // namespace velkor::puppet
