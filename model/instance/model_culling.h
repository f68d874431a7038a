#pragma once
// The culling a pass walk asks of every model it offers, answered inline where it can be: while
// the walk holds a view read from the device and the model keeps an answer for that view under
// an unchanged placement. Everything else goes through CModel::IsVisible.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/instance/model.h"
#include "model/instance/model_info.h"
#include "model/object/d3d_object.h"

namespace model_culling {

// The view a pass walk culls against, under its stamp: read at the walk's first culling and
// again after each time the walk let a callback run (`current` false until then).
struct HeldView {
  int holds = 0;
  bool current = false;
  uint64_t stamp = 0;
};
// A plain global rather than a function's static: every model a walk offers reads it.
extern HeldView heldView;

// Views are stamped one after another and the last few kept, so a model keeps its answer for a
// stamp in the slot the stamp's remainder names: one comparison finds it.
inline int SlotOf(uint64_t stamp) { return static_cast<int>(stamp % SModelPassCache::kViews); }

using Bytes16 = uint64_t __attribute__((vector_size(16)));

inline Bytes16 Load16(const void* at) {
  Bytes16 bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

inline Bytes16 MatrixDifference(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  const auto* p = reinterpret_cast<const unsigned char*>(&a);
  const auto* q = reinterpret_cast<const unsigned char*>(&b);
  return ((Load16(p) ^ Load16(q)) | (Load16(p + 16) ^ Load16(q + 16))) |
         ((Load16(p + 32) ^ Load16(q + 32)) | (Load16(p + 48) ^ Load16(q + 48)));
}

static_assert(offsetof(SModelInfo, sphereRadius) == offsetof(SModelInfo, sphereCentre) + 12);
static_assert(offsetof(SModelPassCache, sphereRadius) == offsetof(SModelPassCache, sphereCentre) + 12);

// The world and local matrices and the object's sphere, bit for bit, as the kept answers were
// taken with them.
inline bool SamePlacement(const SModelPassCache& cache, const CModel& model, const SModelInfo& info) {
  const Bytes16 difference = MatrixDifference(cache.world, model.world) | MatrixDifference(cache.local, model.local) |
                             (Load16(&cache.sphereCentre) ^ Load16(&info.sphereCentre));
  return (difference[0] | difference[1]) == 0;
}

}  // namespace model_culling

// A walk over the model list spends its time bringing each model into the cache rather than on
// the few comparisons it makes of most of them, so it asks for the model this far ahead.
inline constexpr size_t kModelsFetchedAhead = 8;

// Every cache line the model spans, whatever its alignment. Always inlined: a function of
// nothing but prefetches counts as free of effects, and GCC drops a call to it it did not inline.
[[gnu::always_inline]] inline void FetchModel(const CModel* model) {
  const char* first = reinterpret_cast<const char*>(model);
  static_assert(sizeof(CModel) <= 6 * 64, "a model spans six lines in its block, seven elsewhere");
  __builtin_prefetch(first);
  __builtin_prefetch(first + 64);
  __builtin_prefetch(first + 128);
  __builtin_prefetch(first + 192);
  __builtin_prefetch(first + 256);
  __builtin_prefetch(first + 320);
  __builtin_prefetch(first + sizeof(CModel) - 1);
}

// CModel::IsVisible for a model a pass walk offers.
inline bool InViewOfWalk(const CModel& model) {
  using model_culling::heldView;
  if (heldView.current && model.object != nullptr) {
    const SModelInfo* info = model.object->modelInfo.get();
    if (info == nullptr) return true;
    const SModelPassCache& cache = model.passCache;
    const int slot = model_culling::SlotOf(heldView.stamp);
    if (cache.viewStamps[slot] == heldView.stamp && model_culling::SamePlacement(cache, model, *info))
      return (cache.inView >> slot) & 1;
  }
  return model.IsVisible();
}
