/*
 * Holds on to the last reference of named models in a small array guarded by the model lock.
 * ReleaseKeepingModel first empties the set if the device generation has moved on, then either
 * releases the model or appends it. Arrival order is array order, so index 0 is the next to go.
 */
#include "model/object/kept_models.h"

#include <array>
#include <cstdint>

#include "model/object/d3d_object.h"
#include "model/object/model_registry.h"
#include "platform/gfx/device/device_generation.h"

namespace {

// A fixed array: keeping and letting go happen while effects run and must not touch the heap.
struct KeptSet {
  std::array<D3DObject*, kKeptModelLimit> models{};  // oldest first
  size_t count = 0;
  uint64_t generation = 0;
};

KeptSet& Kept() {
  static KeptSet kept;
  return kept;
}

void DropOldest(KeptSet& kept) {
  // The model leaves the array before its release, so the set is already consistent when Release
  // runs.
  D3DObject* oldest = kept.models[0];
  for (size_t i = 1; i < kept.count; ++i) kept.models[i - 1] = kept.models[i];
  kept.models[--kept.count] = nullptr;
  oldest->Release();
}

void DropAll(KeptSet& kept) {
  while (kept.count > 0) DropOldest(kept);
}

}  // namespace

void ForgetKeptModelsOfOldDevices() {
  platform::sync::LockGuard guard(ModelLock());
  KeptSet& kept = Kept();
  const uint64_t now = platform::gfx::DeviceGeneration();
  if (kept.generation == now) return;
  DropAll(kept);
  kept.generation = now;
}

void ReleaseKeepingModel(D3DObject* model) {
  if (model == nullptr) return;
  platform::sync::LockGuard guard(ModelLock());
  // This takes the model lock again, so the lock must allow re-entry by its holder.
  ForgetKeptModelsOfOldDevices();
  // The set's own reference counts here too, so a model already kept shows at least 2 and is not
  // entered twice.
  if (model->refCount > 1 || model->key.empty()) {
    model->Release();
    return;
  }
  KeptSet& kept = Kept();
  if (kept.count == kKeptModelLimit) DropOldest(kept);
  // The caller's reference passes to the array without an AddRef.
  kept.models[kept.count++] = model;
}

void ClearKeptModels() {
  platform::sync::LockGuard guard(ModelLock());
  DropAll(Kept());
}

size_t KeptModelCount() {
  platform::sync::LockGuard guard(ModelLock());
  return Kept().count;
}
