#pragma once
// The pool's process-wide state. The lock guards everything but `pending`, which every user
// reads without it, the batch depth, which only the drawing thread changes, and the count of
// work handed out and the drawing thread's wait, which a worker watching for work reads without
// it.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "model/skinning/object_reference.h"
#include "model/skinning/skin_parts.h"
#include "model/skinning/skinning_pool.h"
#include "platform/sync/event.h"
#include "platform/sync/lock_soon.h"
#include "platform/sync/recursive_lock.h"

struct SkinningPool {
  using JobMap = std::map<D3DMesh*, ObjectReference>;
  using BusySet = std::set<D3DMesh*>;

  // The parts of a large skin, kept while skins are drawn with it. The held reference keeps the
  // skin's address from going to another skin meanwhile.
  struct CutSkin {
    ComPtr<ID3DXSkinInfo> skin;
    SkinParts parts;
    // Splits using the parts now; a cut in use is never dropped.
    uint32_t users = 0;
    uint64_t lastBatch = 0;
  };
  using CutMap = std::map<ID3DXSkinInfo*, CutSkin>;

  // A container's skin being written part by part by whichever workers take the parts. The
  // container stays busy, its buffers locked and its object held until the last part is done.
  struct Split {
    D3DMesh* mesh = nullptr;
    ObjectReference object;
    CutSkin* cut = nullptr;
    const void* source = nullptr;
    void* destination = nullptr;
    uint32_t nextPart = 0;
    uint32_t unfinished = 0;
  };
  // A cut unused for this many batches is dropped when another is made.
  static constexpr uint64_t kCutKeptBatches = 600;

  explicit SkinningPool(platform::sync::RecursiveLock& skinningLock) : lock(skinningLock) {}

  // The job of `mesh`, replacing one already queued for it; reuses a node of an earlier job.
  void SetJob(D3DMesh* mesh, ObjectReference object);
  void EraseJob(JobMap::iterator job);
  void MarkBusy(D3DMesh* mesh);
  void MarkDone(D3DMesh* mesh);
  // Wakes the next idle worker round robin, if one is idle and fewer than `wakeLimit` are woken.
  void WakeIdleWorker();
  // Under the lock: how many threads skin at a batch's end at most, and how many workers are
  // woken at most, for a drawing thread that may run on `processors` processors.
  void FitToProcessors(uint32_t processors);
  // A job or parts were handed out: the workers watching for work take the first ones, so no
  // worker is woken for those; an idle worker is woken for each of the rest.
  void Post(uint32_t units);
  // A split with a part no worker has taken yet.
  Split* SplitWithPartsLeft();
  bool HasWork() const;
  // Nothing queued and nothing being skinned.
  bool Done() const { return jobs.empty() && busy.empty(); }
  // Wakes a thread waiting at a batch's end: work it may take was handed out, the last work was
  // handed out or a skin ended after it, or all is done.
  void WakeFinisher();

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
  std::atomic<int32_t> batchDepth{0};
  // Counts every job and part handed out, so that a watching worker sees new work without taking
  // the lock.
  std::atomic<uint32_t> posted{0};
  // The posts claimed by watching workers, each by one of them, so that one job brings one watcher
  // to the lock instead of every watcher.
  std::atomic<uint32_t> claimed{0};
  // Workers watching for work now: a worker that drained the queue while a batch is open watches
  // for more instead of waiting to be woken.
  uint32_t watchers = 0;
  // The drawing thread waits for the workers: nobody watches meanwhile.
  std::atomic<bool> finishing{false};
  // Workers past their wake-up and not yet idle again. Fewer than `skinners` while jobs wait
  // means some worker was woken but has not had a processor yet, or was left asleep: the thread
  // waiting at the batch's end then skins jobs itself instead of waiting for it.
  uint32_t awake = 0;
  // Workers woken or draining (their idle event reset), whether on a processor yet or not.
  uint32_t called = 0;
  // The threads that skin at a batch's end: the workers, or the drawing thread's processors when
  // there are fewer.
  uint32_t skinners = 0;
  // Workers woken at most: with as many workers as processors, one stays asleep, so that the
  // drawing thread's walk over its models keeps a processor instead of sharing one with a worker,
  // and the drawing thread skins in its place at the batch's end, without a wake-up.
  uint32_t wakeLimit = 0;
  // The processors the drawing thread may run on, read when the workers start.
  uint32_t processors = 1;
  // Threads waiting at a batch's end for a change (work handed out, a skin ended with nothing left
  // to hand out, or everything done).
  uint32_t finishersWaiting = 0;
  platform::sync::Event finisherWake{true, false};
  // Counts those changes, so that a thread at a batch's end can watch for them without the lock.
  std::atomic<uint32_t> finisherSignals{0};
  // Skins and parts being written now.
  uint32_t skinning = 0;
  // Drawing batches whose jobs were waited for; dates the cuts.
  uint64_t finishedBatches = 0;
  CutMap cuts;
  // At most one a worker and one for the thread finishing a batch: each unfinished split has a
  // part a worker (or that thread) is skinning now. The room for them is made when the workers
  // start.
  std::vector<Split> splits;
  // No worker could be started: skins are applied on the calling thread until the shutdown.
  bool unavailable = false;
  SkinningThreadStarter starter = nullptr;

 private:
  // Nodes of finished jobs kept for the next ones, so that a steady frame allocates nothing.
  std::vector<JobMap::node_type> spareJobs_;
  std::vector<BusySet::node_type> spareBusy_;
};

SkinningPool& TheSkinningPool();

// Under the lock, left and entered again: skins one job (cut into parts when large) or one part
// of a large skin in progress. False when no job or part can be taken now (none left, or every
// queued container is being skinned).
bool SkinOneUnit(SkinningPool& pool, std::vector<D3DXMATRIX>& palette, ObjectReference& held);

// Quits every worker once the queue is drained and waits for their threads to end; the pool
// can then be started again.
void StopSkinningWorkers();
