/*
 * Finds the keys on either side of a frame by binary search, which needs the keys in ascending
 * time.
 */
#include <algorithm>

#include "model/articulated/ss_project.h"

namespace articulated {

const SsKeyframe* SsAttribute::KeyAtOrBefore(int frame) const {
  if (keys.empty()) return nullptr;
  const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                      [](int time, const SsKeyframe& key) { return time < key.time; });
  // With keys at 0 and 10, frame 5 stops at key 10 and steps back to key 0.
  return after == keys.begin() ? &keys.front() : &*(after - 1);
}

const SsKeyframe* SsAttribute::KeyAfter(int frame) const {
  const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                      [](int time, const SsKeyframe& key) { return time < key.time; });
  return after == keys.end() ? nullptr : &*after;
}

}  // namespace articulated
