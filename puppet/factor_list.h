#pragma once
// Values that the battle view's commands own and a puppet only watches: a value acts until its
// owner drops it. The change counter only grows, and skips 0 when it wraps.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "puppet/motion/motion_pool.h"

namespace velkor::puppet {

inline void count_change(std::int32_t& counter) {
  ++counter;
  if (counter == 0) counter = 1;
}

// A list goes when its last value does and comes back with the next (a fade, a death): it and its
// values take their blocks from the motion pool.
template <class T>
struct factor_list_t : motion_pooled_t {
  std::pmr::vector<std::weak_ptr<T>> values{motion_pool()};
  std::int32_t changes = 1;
};

// The live values of the list, for a replacement puppet to merge.
template <class T>
std::vector<std::shared_ptr<T>> snapshot_live(const factor_list_t<T>* list) {
  std::vector<std::shared_ptr<T>> live;
  if (list == nullptr) return live;
  for (const std::weak_ptr<T>& entry : list->values) {
    if (std::shared_ptr<T> value = entry.lock()) live.push_back(std::move(value));
  }
  return live;
}

// Lists the non-null values weakly, making the list when it is absent and something is listed.
template <class T>
void merge_factors_into(std::unique_ptr<factor_list_t<T>>& list, const std::vector<std::shared_ptr<T>>& values) {
  if (values.empty()) return;
  if (!list) list = std::make_unique<factor_list_t<T>>();
  const std::size_t before = list->values.size();
  for (const std::shared_ptr<T>& value : values) {
    if (value) list->values.push_back(value);
  }
  if (list->values.size() != before) count_change(list->changes);
}

}  // namespace velkor::puppet
