#pragma once
// The pool's process-wide state. The lock guards everything but `pending`, which every user
// reads without it, and the batch depth, which only the drawing thread touches.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "model/skinning/object_reference.h"
#include "model/skinning/skinning_pool.h"
#include "platform/sync/event.h"
#include "platform/sync/recursive_lock.h"

struct SkinningPool {
  using JobMap = std::map<D3DMesh*, ObjectReference>;
  using BusySet = std::set<D3DMesh*>;

  explicit SkinningPool(platform::sync::RecursiveLock& skinningLock) : lock(skinningLock) {}

  // The job of `mesh`, replacing one already queued for it; reuses a node of an earlier job.
  void SetJob(D3DMesh* mesh, ObjectReference object);
  void EraseJob(JobMap::iterator job);
  void MarkBusy(D3DMesh* mesh);
  void MarkDone(D3DMesh* mesh);

  platform::sync::RecursiveLock& lock;
  std::vector<std::unique_ptr<platform::sync::Thread>> workers;
  std::vector<std::unique_ptr<platform::sync::Event>> idle;  // manual reset
  std::vector<std::unique_ptr<platform::sync::Event>> go;    // auto reset
  // The idle events of the workers started, which the waits wait for.
  std::vector<platform::sync::Event*> startedIdle;
  JobMap jobs;
  BusySet busy;
  uint32_t nextWorker = 0;
  bool quit = false;
  std::atomic<bool> pending{false};
  int32_t batchDepth = 0;
  // No worker could be started: skins are applied on the calling thread until the shutdown.
  bool unavailable = false;
  SkinningThreadStarter starter = nullptr;

 private:
  // Nodes of finished jobs kept for the next ones, so that a steady frame allocates nothing.
  std::vector<JobMap::node_type> spareJobs_;
  std::vector<BusySet::node_type> spareBusy_;
};

SkinningPool& TheSkinningPool();

// Quits every worker once the queue is drained and waits for their threads to end; the pool
// can then be started again.
void StopSkinningWorkers();
