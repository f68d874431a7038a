#pragma once
// Pose arrays recycled between evaluations, so their storage is not made anew every frame. Any
// thread may take and give back; each array is used by one thread at a time.
#include <vector>

#include "model/articulated/part_pose.h"

namespace articulated::detail {

class PosePool {
 public:
  // An empty array, with the storage of one given back earlier when there is one.
  static std::vector<SPartPose> Take();
  // Erases the records and keeps the array.
  static void GiveBack(std::vector<SPartPose> poses);
};

}  // namespace articulated::detail
