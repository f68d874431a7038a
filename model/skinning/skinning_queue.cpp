// Queueing skins for the workers, waking them round robin, and waiting for them.
#include <algorithm>

#include "model/object/d3d_mesh.h"
#include "model/object/skinning.h"
#include "model/skinning/skinning_pool_state.h"
#include "platform/sysinfo/cpu_info.h"
#include "vlib/log.h"

namespace {

using platform::sync::Event;
using platform::sync::LockGuard;

int& WorkerOverride() {
  static int workers = 0;
  return workers;
}

uint32_t PoolSize() {
  if (WorkerOverride() > 0) return static_cast<uint32_t>(std::min(WorkerOverride(), 8));
  static const int processors = platform::sysinfo::ReadCpuDescription().logical_threads;
  return SkinningWorkerCountFor(processors);
}

std::unique_ptr<platform::sync::Thread> StartPlatformThread(platform::sync::Thread::Routine routine,
                                                            uint32_t argument) {
  return platform::sync::Thread::Start(routine, argument);
}

// Under the lock. False when a thread could not be started; the ones that were stay listed for
// the caller to stop outside the lock.
bool StartWorkers(SkinningPool& pool) {
  const uint32_t count = PoolSize();
  pool.idle.clear();
  pool.go.clear();
  for (uint32_t i = 0; i < count; ++i) {
    pool.idle.push_back(std::make_unique<Event>(true, false));
    pool.go.push_back(std::make_unique<Event>(false, true));
  }
  const SkinningThreadStarter start = pool.starter ? pool.starter : &StartPlatformThread;
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<platform::sync::Thread> thread = start(&SkinningWorkerThread, i);
    if (!thread) return false;
    pool.workers.push_back(std::move(thread));
    pool.startedIdle.push_back(pool.idle[i].get());
    // A worker starts draining without being woken.
    ++pool.called;
  }
  // Read once: the affinity of the drawing thread does not change while it draws.
  pool.FitToProcessors(platform::sync::ProcessorsAvailable());
  pool.splits.reserve(size_t{count} + 1);
  return true;
}

// Said once: the pool stays unavailable until the shutdown.
void LogUnavailable() {
  LogPrintf("%s: %s", "QueueSkinningJob", "the skinning workers cannot be started; skinning on the calling thread");
}

// How long the thread ending a batch watches the last skins in progress before it sleeps: about
// twice what a part of a large skin takes on its own processor. A watch that saw nothing in that
// time met skins held up by a loaded machine: the thread then sleeps for the rest of the batch, so
// as not to keep a processor from them.
constexpr uint64_t kFinisherWatchMicroseconds = 100;

// Waits without sleeping until `signals` moves on from `seen` (true) or the watch time passes.
bool WatchForSignal(const std::atomic<uint32_t>& signals, uint32_t seen) {
  const uint64_t until = platform::sync::SteadyMicroseconds() + kFinisherWatchMicroseconds;
  for (uint32_t spins = 1;; ++spins) {
    if (signals.load(std::memory_order_acquire) != seen) return true;
    if (spins % 64 == 0 && platform::sync::SteadyMicroseconds() >= until) return false;
    platform::sync::SpinPause();
  }
}

}  // namespace

uint32_t SkinningWorkerCountFor(int processors) {
  const int count = std::max(2, std::min(8, std::max(1, processors) - 1));
  return static_cast<uint32_t>(count);
}

uint32_t SkinningWorkerCount() {
  SkinningPool& pool = TheSkinningPool();
  LockGuard guard(pool.lock);
  return static_cast<uint32_t>(pool.workers.size());
}

void OverrideSkinningWorkerCount(int workers) {
  LockGuard guard(TheSkinningPool().lock);
  WorkerOverride() = workers;
}

platform::sync::RecursiveLock& SkinningLock() {
  static platform::sync::RecursiveLock lock;
  return lock;
}

bool SkinningJobsPending() { return TheSkinningPool().pending.load(); }

HRESULT QueueSkinningJob(D3DObject* object, D3DMesh* mesh) {
  if (!mesh || !mesh->pSkinInfo) return S_OK;
  SkinningPool& pool = TheSkinningPool();
  if (pool.batchDepth <= 0) return SkinMeshContainerNow(mesh);
  bool failedNow = false;
  {
    platform::sync::LockSoon(pool.lock);
    LockGuard guard(pool.lock, std::adopt_lock);
    if (pool.workers.empty() && !pool.unavailable && !StartWorkers(pool)) {
      pool.unavailable = true;
      failedNow = true;
    }
    if (!pool.unavailable) {
      pool.SetJob(mesh, ObjectReference(object));
      pool.quit = false;
      pool.pending = true;
      pool.Post(1);
      return S_OK;
    }
  }
  if (failedNow) {
    StopSkinningWorkers();
    LogUnavailable();
  }
  return SkinMeshContainerNow(mesh);
}

void WaitSkinningWorkersIdle() {
  // Only the drawing thread starts and stops workers, so the list stands still meanwhile.
  const std::vector<Event*>& events = TheSkinningPool().startedIdle;
  if (!events.empty()) platform::sync::WaitForEvents(events, true, platform::sync::kInfinite);
}

// A worker woken but not yet on a processor is no help to the thread waiting for it, nor is one
// left asleep for want of processors: while one is missing and work waits that no worker has
// taken, the waiting thread skins it itself, then waits only for the skins in progress.
void FinishSkinningJobs() {
  SkinningPool& pool = TheSkinningPool();
  thread_local std::vector<D3DXMATRIX> palette;
  ObjectReference held;
  platform::sync::LockSoon(pool.lock);
  LockGuard guard(pool.lock, std::adopt_lock);
  pool.finishing = true;
  // A worker already waiting for work with the queue empty is done: waking it would only keep a
  // processor busy for nothing.
  if (pool.HasWork())
    for (size_t i = 0; i < pool.workers.size(); ++i) pool.WakeIdleWorker();
  const uint32_t processors = pool.processors;
  bool watchedInVain = false;
  while (!pool.Done()) {
    if (pool.awake < pool.skinners && SkinOneUnit(pool, palette, held)) continue;
    // Only skins in progress are left, and a processor is free for watching them end: waking
    // from a sleep would cost more than the rest of the work.
    if (!watchedInVain && !pool.HasWork() && pool.skinning < processors) {
      const uint32_t seen = pool.finisherSignals.load(std::memory_order_acquire);
      pool.lock.unlock();
      watchedInVain = !WatchForSignal(pool.finisherSignals, seen);
      platform::sync::LockSoon(pool.lock);
      continue;
    }
    pool.finisherWake.reset();
    ++pool.finishersWaiting;
    pool.lock.unlock();
    // Every change is signalled under the lock; the time-out only covers two threads finishing
    // at once, each resetting the event the other waits for.
    pool.finisherWake.wait(2);
    platform::sync::LockSoon(pool.lock);
    --pool.finishersWaiting;
  }
  pool.pending = false;
  pool.finishing = false;
  ++pool.finishedBatches;
}

void SkinningBarrier() {
  if (SkinningJobsPending()) {
    FinishSkinningJobs();
  } else {
    LockGuard pass(SkinningLock());
  }
}

SkinningBatch::SkinningBatch() { ++TheSkinningPool().batchDepth; }

SkinningBatch::~SkinningBatch() {
  if (--TheSkinningPool().batchDepth == 0 && SkinningJobsPending()) FinishSkinningJobs();
}

int32_t SkinningBatchDepth() { return TheSkinningPool().batchDepth; }

SkinningThreadStarter ReplaceSkinningThreadStarter(SkinningThreadStarter starter) {
  SkinningPool& pool = TheSkinningPool();
  LockGuard guard(pool.lock);
  return std::exchange(pool.starter, starter);
}
