/*
 * Keeps the queue of skins to write and decides which sleeping threads to wake for them. With the
 * lock held, SetJob queues a mesh and Post announces it; the thread taking it marks the mesh busy,
 * erases the job, and marks it done once written. Map and set nodes move to spare lists and back.
 */
#include "model/skinning/skinning_pool_state.h"

#include <algorithm>

#include "model/object/skinning.h"

SkinningPool& TheSkinningPool() {
  static SkinningPool pool{SkinningLock()};
  return pool;
}

void SkinningPool::SetJob(D3DMesh* mesh, ObjectReference object) {
  const JobMap::iterator queued = jobs.find(mesh);
  if (queued != jobs.end()) {
    queued->second = std::move(object);
    return;
  }
  if (spareJobs_.empty()) {
    jobs.emplace(mesh, std::move(object));
    return;
  }
  JobMap::node_type node = std::move(spareJobs_.back());
  spareJobs_.pop_back();
  // A key may be changed only while its node is outside the map.
  node.key() = mesh;
  node.mapped() = std::move(object);
  jobs.insert(std::move(node));
}

void SkinningPool::EraseJob(JobMap::iterator job) { spareJobs_.push_back(jobs.extract(job)); }

void SkinningPool::MarkBusy(D3DMesh* mesh) {
  if (spareBusy_.empty()) {
    busy.insert(mesh);
    return;
  }
  BusySet::node_type node = std::move(spareBusy_.back());
  spareBusy_.pop_back();
  node.value() = mesh;
  busy.insert(std::move(node));
}

void SkinningPool::MarkDone(D3DMesh* mesh) {
  const BusySet::iterator found = busy.find(mesh);
  if (found != busy.end()) spareBusy_.push_back(busy.extract(found));
}

void SkinningPool::WakeFinisher() {
  finisherSignals.fetch_add(1, std::memory_order_release);
  if (finishersWaiting > 0) finisherWake.set();
}

void SkinningPool::WakeIdleWorker() {
  if (called >= wakeLimit) return;
  const uint32_t count = static_cast<uint32_t>(workers.size());
  for (uint32_t tries = 0; tries < count; ++tries) {
    nextWorker = nextWorker + 1 >= count ? 0 : nextWorker + 1;
    if (idle[nextWorker]->is_set()) {
      // Reset here, before the worker runs, so that the next call cannot pick the same worker
      // again.
      idle[nextWorker]->reset();
      ++called;
      go[nextWorker]->set();
      return;
    }
  }
}

void SkinningPool::FitToProcessors(uint32_t available) {
  const uint32_t count = static_cast<uint32_t>(workers.size());
  processors = std::max(1u, available);
  skinners = std::min(count, processors);
  // 4 workers on 4 processors give 4 skinners and a limit of 3; one processor still allows one
  // wake-up.
  wakeLimit = std::max(1u, std::min(count, processors - 1));
}

void SkinningPool::Post(uint32_t units) {
  posted.fetch_add(units, std::memory_order_release);
  // A thread waiting at the batch's end takes work only while it may stand in for a worker.
  if (awake < skinners) WakeFinisher();
  // 3 units with 2 watchers wake one worker; the min stops the unsigned count wrapping.
  units -= std::min(units, watchers);
  for (uint32_t i = 0; i < units; ++i) WakeIdleWorker();
}

SkinningPool::Split* SkinningPool::SplitWithPartsLeft() {
  for (Split& split : splits)
    if (split.nextPart < split.cut->parts.size()) return &split;
  return nullptr;
}

// Also true when every queued mesh is busy, so SkinOneUnit may still find nothing to take.
bool SkinningPool::HasWork() const {
  if (!jobs.empty()) return true;
  for (const Split& split : splits)
    if (split.nextPart < split.cut->parts.size()) return true;
  return false;
}
