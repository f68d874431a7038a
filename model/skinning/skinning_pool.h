#pragma once
// The skinning workers: while a drawing batch is open, the skins of the containers drawn go to
// a pool of worker threads, each container queued at most once, and the batch's end (or any
// reader of a skinned mesh) waits until the queue is drained. Outside a batch a skin is
// applied at once on the calling thread.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/hresult.h"
#include "platform/sync/thread.h"

class D3DObject;
struct D3DMesh;

// S_OK once queued (or skinned at once outside a batch); a container without skin is ignored.
HRESULT QueueSkinningJob(D3DObject* object, D3DMesh* mesh);
// Waits until every worker waits for work; nothing when there are none.
void WaitSkinningWorkersIdle();
// A worker's routine.
void SkinningWorkerThread(uint32_t worker);

// Stops the workers once they have drained the queue, then destroys every model object and
// container still listed, whatever their counts; models still placed forget their objects.
void ShutdownModelObjects();

// The workers of a pool on a machine of `processors` logical processors: one fewer than the
// processors, from 2 to 8.
uint32_t SkinningWorkerCountFor(int processors);
// Workers running now.
uint32_t SkinningWorkerCount();
// The number of workers the next pool starts, 1 to 8; 0 (the default) sizes it by the machine's
// processors. For comparing pool sizes, one worker among them.
void OverrideSkinningWorkerCount(int workers);

// A drawing batch: skins queued while one is open go to the workers; when the outermost one
// ends with jobs pending, it waits for them.
class SkinningBatch {
 public:
  SkinningBatch();
  ~SkinningBatch();
  SkinningBatch(const SkinningBatch&) = delete;
  SkinningBatch& operator=(const SkinningBatch&) = delete;
};
int32_t SkinningBatchDepth();

// How the pool starts its threads; tests put one in place that fails.
using SkinningThreadStarter = std::unique_ptr<platform::sync::Thread> (*)(platform::sync::Thread::Routine routine,
                                                                         uint32_t argument);
// Null puts the platform's back. Returns the one replaced.
SkinningThreadStarter ReplaceSkinningThreadStarter(SkinningThreadStarter starter);
