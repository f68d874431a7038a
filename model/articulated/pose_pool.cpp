/*
 * Keeps emptied pose arrays in one process-wide stack behind a lock. Take pops the array given
 * back last, and GiveBack pushes one for reuse.
 */
#include "model/articulated/pose_pool.h"

#include "platform/sync/recursive_lock.h"

namespace articulated::detail {

namespace {

struct Pool {
  platform::sync::RecursiveLock lock;
  std::vector<std::vector<SPartPose>> arrays;
};

Pool& pool() {
  static Pool state;
  return state;
}

}  // namespace

std::vector<SPartPose> PosePool::Take() {
  Pool& state = pool();
  platform::sync::LockGuard guard(state.lock);
  if (state.arrays.empty()) return {};
  std::vector<SPartPose> poses = std::move(state.arrays.back());
  state.arrays.pop_back();
  return poses;
}

void PosePool::GiveBack(std::vector<SPartPose> poses) {
  // Clearing before the lock is taken keeps the freeing of blends and deforms out of the locked
  // section.
  poses.clear();
  Pool& state = pool();
  platform::sync::LockGuard guard(state.lock);
  state.arrays.push_back(std::move(poses));
}

}  // namespace articulated::detail
