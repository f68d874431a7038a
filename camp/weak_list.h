#pragma once
// The camp's weak registration lists: an addition first drops the expired entries at the front,
// so a list that only grows at its end does not keep every dead registration.
#include <memory>
#include <utility>

namespace velkor::camp {

template <class List, class Ptr>
void register_weak(List& list, Ptr&& entry) {
  while (!list.empty() && list.front().expired()) list.pop_front();
  list.emplace_back(std::forward<Ptr>(entry));
}

}  // namespace velkor::camp
