// A skinning worker: drains the job queue, then waits to be woken.
#include <vector>

#include "model/object/skinning.h"
#include "model/skinning/skinning_pool_state.h"

namespace {

using platform::sync::Event;

// Skins every job it can take until the queue is empty; entered and left with the lock held.
// A container another worker is skinning waits for it.
void DrainJobs(SkinningPool& pool, std::vector<D3DXMATRIX>& palette, ObjectReference& held) {
  while (!pool.jobs.empty()) {
    SkinningPool::JobMap::iterator job = pool.jobs.begin();
    while (job != pool.jobs.end() && pool.busy.count(job->first)) ++job;
    if (job == pool.jobs.end()) {
      pool.lock.unlock();
      platform::sync::SleepThread(16);
      pool.lock.lock();
      continue;
    }
    D3DMesh* mesh = job->first;
    pool.MarkBusy(mesh);
    held = std::move(job->second);
    pool.EraseJob(job);
    pool.lock.unlock();
    SkinMeshContainer(mesh, palette);
    pool.lock.lock();
    pool.MarkDone(mesh);
    // The last reference may go here: the object's destruction takes the model lock inside
    // this one.
    held.reset();
  }
}

void SkinningWorkerLoop(uint32_t worker) {
  SkinningPool& pool = TheSkinningPool();
  std::vector<D3DXMATRIX> palette;
  ObjectReference held;
  Event* idle;
  Event* go;
  for (;;) {
    pool.lock.lock();
    idle = pool.idle[worker].get();
    go = pool.go[worker].get();
    idle->reset();
    DrainJobs(pool, palette, held);
    const bool quit = pool.quit;
    pool.lock.unlock();
    if (quit) break;
    platform::sync::SleepThread(0);
    pool.lock.lock();
    // A job queued while this worker was between its drain and here found it busy and woke
    // nobody: it must not wait behind the idle event until the batch ends.
    if (go->wait(0) || !pool.jobs.empty()) {
      pool.lock.unlock();
      continue;
    }
    idle->set();
    pool.lock.unlock();
    go->wait(platform::sync::kInfinite);
  }
  pool.lock.lock();
  held.reset();
  idle->set();
  pool.lock.unlock();
}

}  // namespace

void SkinningWorkerThread(uint32_t worker) { SkinningWorkerLoop(worker); }
