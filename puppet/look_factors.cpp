#include "puppet/look_factors.h"

#include <algorithm>

namespace velkor::puppet {
namespace {

// Calls `visit` with each live value in the list's order; expired entries leave the list, and the
// list goes once none is left. Nothing is copied, so a frame of faded puppets allocates nothing.
template <class T, class Visit>
void visit_live(std::unique_ptr<factor_list_t<T>>& list, Visit visit) {
  std::erase_if(list->values, [&visit](const std::weak_ptr<T>& entry) {
    const std::shared_ptr<T> value = entry.lock();
    if (!value) return true;
    visit(*value);
    return false;
  });
  if (list->values.empty()) list.reset();
}

}  // namespace

float combine_alpha(std::unique_ptr<factor_list_t<double>>& list) {
  double product = 1.0;
  visit_live(list, [&product](double value) { product *= value; });
  return static_cast<float>(product);
}

float combine_brightness(std::unique_ptr<factor_list_t<float>>& list) {
  float product = 1.0f;
  visit_live(list, [&product](float value) { product *= value; });
  return product;
}

D3DCOLOR combine_colours(std::unique_ptr<factor_list_t<D3DXCOLOR>>& list) {
  bool any = false;
  D3DXCOLOR combined(0.0f, 0.0f, 0.0f, 0.0f);
  visit_live(list, [&any, &combined](const D3DXCOLOR& value) {
    if (!any) {
      combined = value;
      any = true;
      return;
    }
    combined.r = std::min(combined.r, value.r);
    combined.g = std::min(combined.g, value.g);
    combined.b = std::min(combined.b, value.b);
    combined.a *= value.a;
  });
  return any ? static_cast<D3DCOLOR>(combined) : 0xffffffff;
}

}  // namespace velkor::puppet
