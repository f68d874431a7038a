// A skinning worker: drains the job queue, then waits to be woken.
#include <iterator>
#include <vector>

#include "model/object/d3d_mesh.h"
#include "model/object/skinning.h"
#include "model/skinning/skinning_pool_state.h"

namespace {

using platform::sync::Event;
using platform::sync::LockGuard;

// A kept cut that no longer matches its skin (its layout or influences were replaced since).
bool Outdated(const SkinningPool::CutSkin& cut, ID3DXSkinInfo* skin) {
  return cut.parts.size() != 0 && !cut.parts.Fits(skin);
}

// Under the lock: the cut kept for `skin`, counted as used; null when none is kept. An outdated
// one is dropped unless in use.
SkinningPool::CutSkin* UseKeptCut(SkinningPool& pool, ID3DXSkinInfo* skin) {
  const SkinningPool::CutMap::iterator kept = pool.cuts.find(skin);
  if (kept == pool.cuts.end()) return nullptr;
  if (Outdated(kept->second, skin)) {
    if (kept->second.users == 0) pool.cuts.erase(kept);
    return nullptr;
  }
  kept->second.lastBatch = pool.finishedBatches;
  ++kept->second.users;
  return &kept->second;
}

// Entered and left without the lock: cuts `skin` and keeps the cut (a failed one too, so that it
// is not tried again), dropping cuts long unused; the kept cut, counted as used. Null when an
// outdated cut of the skin is still in use: the skin is then applied whole.
SkinningPool::CutSkin* MakeCut(SkinningPool& pool, ID3DXSkinInfo* skin) {
  SkinParts parts = SkinParts::Cut(skin);
  LockGuard guard(pool.lock);
  for (SkinningPool::CutMap::iterator cut = pool.cuts.begin(); cut != pool.cuts.end();) {
    const bool stale = cut->second.users == 0 &&
                       pool.finishedBatches - cut->second.lastBatch > SkinningPool::kCutKeptBatches;
    cut = stale ? pool.cuts.erase(cut) : std::next(cut);
  }
  auto [kept, made] = pool.cuts.try_emplace(skin);
  if (made) {
    kept->second.skin = ComPtr<ID3DXSkinInfo>::Share(skin);
    kept->second.parts = std::move(parts);
  } else if (Outdated(kept->second, skin)) {
    if (kept->second.users != 0) return nullptr;
    kept->second.parts = std::move(parts);
  }
  kept->second.lastBatch = pool.finishedBatches;
  ++kept->second.users;
  return &kept->second;
}

// Under the lock: a skin or part was taken. The thread at a batch's end hears of the last one
// handed out, so that it can watch for the end instead of sleeping through it.
void StartUnit(SkinningPool& pool) {
  ++pool.skinning;
  if (!pool.HasWork()) pool.WakeFinisher();
}

// Under the lock: a skin or part was written. With nothing left to hand out, the thread at a
// batch's end hears of it: the end is near, or has come.
void EndUnit(SkinningPool& pool) {
  --pool.skinning;
  if (!pool.HasWork()) pool.WakeFinisher();
}

// Under the lock: one more part of `mesh`'s split is written; the last one unlocks the buffers,
// frees the container for another job and lets its object go.
void FinishPart(SkinningPool& pool, D3DMesh* mesh) {
  for (size_t i = 0; i < pool.splits.size(); ++i) {
    SkinningPool::Split& split = pool.splits[i];
    if (split.mesh != mesh) continue;
    if (--split.unfinished > 0) return;
    mesh->bindPoseMesh->UnlockVertexBuffer();
    mesh->MeshData.pMesh->UnlockVertexBuffer();
    pool.MarkDone(mesh);
    --split.cut->users;
    // The last reference may go here, as after a whole skin.
    split.object.reset();
    pool.splits.erase(pool.splits.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Under the lock, left and entered again: skins one part not yet taken of a split in progress.
// False when there is none.
bool SkinSplitPart(SkinningPool& pool, std::vector<D3DXMATRIX>& palette) {
  SkinningPool::Split* split = pool.SplitWithPartsLeft();
  if (!split) return false;
  const uint32_t part = split->nextPart++;
  StartUnit(pool);
  D3DMesh* mesh = split->mesh;
  const SkinParts& parts = split->cut->parts;
  const void* source = split->source;
  void* destination = split->destination;
  pool.lock.unlock();
  // The palette is the same for every part: the frames stand still until the jobs are done.
  if (SUCCEEDED(FillSkinPalette(mesh, palette))) parts.Apply(part, palette.data(), source, destination);
  platform::sync::LockSoon(pool.lock);
  FinishPart(pool, mesh);
  EndUnit(pool);
  return true;
}

// Without the lock: locks `mesh`'s buffers once for all its parts, hands out all parts but the
// first to the other workers, and skins the first. False (nothing locked, `held` kept) when the
// palette or a buffer cannot be had: the whole skin then reports it as it does.
bool SkinInParts(SkinningPool& pool, D3DMesh* mesh, SkinningPool::CutSkin& cut, ObjectReference& held,
                 std::vector<D3DXMATRIX>& palette) {
  if (FAILED(FillSkinPalette(mesh, palette))) return false;
  ID3DXMesh* bindPose = mesh->bindPoseMesh;
  ID3DXMesh* working = mesh->MeshData.pMesh;
  void* source = nullptr;
  void* destination = nullptr;
  if (FAILED(bindPose->LockVertexBuffer(D3DLOCK_READONLY, &source))) return false;
  if (FAILED(working->LockVertexBuffer(WorkingMeshLockFlags(working), &destination))) {
    bindPose->UnlockVertexBuffer();
    return false;
  }
  const uint32_t parts = cut.parts.size();
  platform::sync::LockSoon(pool.lock);
  SkinningPool::Split split;
  split.mesh = mesh;
  split.object = std::move(held);
  split.cut = &cut;
  split.source = source;
  split.destination = destination;
  split.nextPart = 1;
  split.unfinished = parts;
  pool.splits.push_back(std::move(split));
  pool.Post(parts - 1);
  pool.lock.unlock();
  cut.parts.Apply(0, palette.data(), source, destination);
  platform::sync::LockSoon(pool.lock);
  FinishPart(pool, mesh);
  pool.lock.unlock();
  return true;
}

}  // namespace

// The parts of splits in progress come before new jobs, so that containers are finished soon.
bool SkinOneUnit(SkinningPool& pool, std::vector<D3DXMATRIX>& palette, ObjectReference& held) {
  if (SkinSplitPart(pool, palette)) return true;
  SkinningPool::JobMap::iterator job = pool.jobs.begin();
  while (job != pool.jobs.end() && pool.busy.count(job->first)) ++job;
  if (job == pool.jobs.end()) return false;
  D3DMesh* mesh = job->first;
  pool.MarkBusy(mesh);
  held = std::move(job->second);
  pool.EraseJob(job);
  StartUnit(pool);
  ID3DXSkinInfo* skin = mesh->pSkinInfo;
  const bool large = skin->GetNumVertices() >= 2 * SkinParts::kVerticesPerPart;
  SkinningPool::CutSkin* cut = large ? UseKeptCut(pool, skin) : nullptr;
  pool.lock.unlock();
  if (large && !cut) cut = MakeCut(pool, skin);
  if (cut && cut->parts.size() >= 2 && SkinInParts(pool, mesh, *cut, held, palette)) {
    platform::sync::LockSoon(pool.lock);
    EndUnit(pool);
    return true;
  }
  SkinMeshContainer(mesh, palette);
  platform::sync::LockSoon(pool.lock);
  if (cut) --cut->users;
  pool.MarkDone(mesh);
  // The last reference may go here: the object's destruction takes the model lock inside
  // this one.
  held.reset();
  EndUnit(pool);
  return true;
}

namespace {

// Skins every job it can take until the queue is empty and every part of a split is taken;
// entered and left with the lock held. A container another worker is skinning waits for it.
void DrainJobs(SkinningPool& pool, std::vector<D3DXMATRIX>& palette, ObjectReference& held) {
  for (;;) {
    if (SkinOneUnit(pool, palette, held)) continue;
    if (pool.jobs.empty()) return;
    pool.lock.unlock();
    platform::sync::SleepThread(16);
    platform::sync::LockSoon(pool.lock);
  }
}

// How long a worker that drained the queue while a batch is open watches for more work before it
// waits to be woken. The drawing thread hands out jobs microseconds apart while it walks its
// models; putting a worker to sleep and waking it for each costs both threads more than the
// jobs themselves.
constexpr uint64_t kWatchMicroseconds = 100;

// Claims one post not yet claimed by another watcher; false when there is none.
bool ClaimPost(SkinningPool& pool) {
  const uint32_t posted = pool.posted.load(std::memory_order_acquire);
  uint32_t claimed = pool.claimed.load(std::memory_order_relaxed);
  while (static_cast<int32_t>(posted - claimed) > 0)
    if (pool.claimed.compare_exchange_weak(claimed, claimed + 1, std::memory_order_acq_rel)) return true;
  return false;
}

// Under the lock, left and entered again, with nothing left to take: waits without sleeping until
// it claims work handed out, the batch ends, the drawing thread waits for the workers or the watch
// time passes. True when it claimed work; false at once when the pool quits, the drawing thread
// waits or no batch is open.
bool WatchForWork(SkinningPool& pool) {
  if (pool.quit || pool.finishing.load() || pool.batchDepth.load() <= 0) return false;
  ++pool.watchers;
  // Whatever was handed out so far has been taken: only later posts are worth a claim.
  pool.claimed.store(pool.posted.load(std::memory_order_relaxed), std::memory_order_relaxed);
  pool.lock.unlock();
  const uint64_t until = platform::sync::SteadyMicroseconds() + kWatchMicroseconds;
  bool claimed = false;
  for (uint32_t spins = 1;; ++spins) {
    claimed = ClaimPost(pool);
    if (claimed || pool.batchDepth.load(std::memory_order_relaxed) <= 0 ||
        pool.finishing.load(std::memory_order_relaxed))
      break;
    if (spins % 64 == 0 && platform::sync::SteadyMicroseconds() >= until) break;
    platform::sync::SpinPause();
  }
  platform::sync::LockSoon(pool.lock);
  --pool.watchers;
  return claimed;
}

void SkinningWorkerLoop(uint32_t worker) {
  SkinningPool& pool = TheSkinningPool();
  std::vector<D3DXMATRIX> palette;
  ObjectReference held;
  Event* idle;
  Event* go;
  bool awake = false;
  for (;;) {
    platform::sync::LockSoon(pool.lock);
    idle = pool.idle[worker].get();
    go = pool.go[worker].get();
    idle->reset();
    if (!awake) ++pool.awake;
    awake = true;
    DrainJobs(pool, palette, held);
    while (WatchForWork(pool)) DrainJobs(pool, palette, held);
    const bool quit = pool.quit;
    pool.lock.unlock();
    if (quit) break;
    platform::sync::SleepThread(0);
    platform::sync::LockSoon(pool.lock);
    // A job queued while this worker was between its drain and here found it busy and woke
    // nobody: it must not wait behind the idle event until the batch ends.
    if (go->wait(0) || pool.HasWork()) {
      pool.lock.unlock();
      continue;
    }
    idle->set();
    --pool.called;
    --pool.awake;
    awake = false;
    pool.lock.unlock();
    go->wait(platform::sync::kInfinite);
  }
  platform::sync::LockSoon(pool.lock);
  held.reset();
  idle->set();
  if (awake) --pool.awake;
  pool.lock.unlock();
}

}  // namespace

void SkinningWorkerThread(uint32_t worker) { SkinningWorkerLoop(worker); }
