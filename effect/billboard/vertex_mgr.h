#pragma once
// The billboards of one effect layer, advanced with the effect list's frame time and drawn in as
// few indexed draws as their textures allow, through one shared vertex buffer and one index list
// of 256 quads. A manager is an effect of its layer: the first billboard of a layer makes it, and
// it finishes (and the list deletes it) once its last billboard has ended. Under a blend that
// makes the draw order invisible, billboards of one texture share a draw wherever they stand.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effect/effect.h"

class CBillboard;
class D3DTexture;

inline constexpr int kBillboardLayerCount = 16;
inline constexpr uint32_t kBillboardBatchVertices = 1024;
inline constexpr uint32_t kBillboardBatchQuads = kBillboardBatchVertices / 4;

// Vertices waiting in the shared buffer.
extern uint32_t g_billboardVertexCount;
// Indexed draws made by every manager so far.
extern uint32_t g_billboardDrawCalls;

class CVertexMgr final : public efEffect::CEffect {
 public:
  // Registers the billboard with its layer's manager (made on first use) and hands it over; a
  // billboard already registered keeps its slot. Null for a null billboard or a layer outside
  // 0-15 (which stays the caller's).
  static CBillboard* Add(CBillboard* billboard);
  // Add, then the effect texture `name` into the billboard's texture.
  static CBillboard* AddWithTexture(const char* name, CBillboard* billboard);
  // The manager of `layer`, or null.
  static CVertexMgr* OfLayer(int layer);

  // Deletes the billboards it still holds, except those kept on finish.
  ~CVertexMgr() override;

  bool Update(double dt) override;
  bool Draw() override;

  size_t SlotCount() const { return slots_.size(); }
  CBillboard* Slot(size_t index) const { return index < slots_.size() ? slots_[index] : nullptr; }
  const std::vector<int32_t>& FreeSlots() const { return freeSlots_; }

 private:
  struct batch_state_t {
    uint32_t fvf = 0;
    uint32_t vertexSize = 0;
    bool depthTest = true;
    const D3DTexture* texture = nullptr;  // not counted
  };

  explicit CVertexMgr(int layer);

  bool HasLiveBillboards() const { return !slots_.empty() && slots_.size() != freeSlots_.size(); }
  // Empties the slot; deletes its billboard unless it is kept on finish.
  void Unregister(size_t index);
  void TakeBatchState(const CBillboard& billboard);
  void DrawBatches(size_t first);
  // Appends the billboard's vertices, flushing first when it cannot join the batch; returns their count.
  uint32_t Append(CBillboard& billboard);
  void AppendByBatchState();
  void Flush();

  std::vector<int32_t> freeSlots_;  // most recently freed last
  std::vector<CBillboard*> slots_;
  batch_state_t batch_;
};
