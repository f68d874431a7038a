#include "effect/billboard/vertex_mgr.h"

#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/billboard_projection.h"
#include "effect/billboard/quad_indices.h"
#include "effect/effect_globals.h"
#include "effect/resources/effect_texture.h"

uint32_t g_billboardVertexCount = 0;
uint32_t g_billboardDrawCalls = 0;

namespace {

CVertexMgr* g_vertexMgrs[kBillboardLayerCount] = {};
alignas(16) unsigned char g_billboardVertices[kBillboardBatchVertices * kBillboardVertexBytes];
uint16_t g_quadIndices[kBillboardBatchQuads * 6] = {0xFFFF};

bool InLayerRange(int layer) { return layer >= 0 && layer < kBillboardLayerCount; }

// The emptied lists of a layer's last manager, handed to its next one: a layer whose billboards
// keep ending and starting again does not grow its lists anew each time.
struct SpareLists {
  std::vector<int32_t> freeSlots;
  std::vector<CBillboard*> slots;
};
SpareLists g_spareLists[kBillboardLayerCount];

// The walks over a layer's slots spend their time bringing each scattered billboard into the
// cache, so they ask for the one this far ahead. Always inlined: a function of nothing but
// prefetches counts as free of effects, and GCC drops a call to it it did not inline.
constexpr size_t kBillboardsFetchedAhead = 4;
[[gnu::always_inline]] inline void FetchBillboard(const std::vector<CBillboard*>& slots, size_t index) {
  if (index >= slots.size() || slots[index] == nullptr) return;
  const char* first = reinterpret_cast<const char*>(slots[index]);
  for (size_t line = 0; line < sizeof(CBillboard); line += 64) __builtin_prefetch(first + line);
}

// A billboard of the layer being drawn with what decides its batch, read once.
struct DrawableBillboard {
  CBillboard* billboard;
  const D3DTexture* texture;
  uint32_t fvf;
  bool depthTest;

  bool SameBatch(const DrawableBillboard& other) const {
    return texture == other.texture && fvf == other.fvf && depthTest == other.depthTest;
  }
};
// The billboards of the layer being drawn, in slot order, when their order makes no difference.
std::vector<DrawableBillboard> g_drawable;

bool ReadsNoDestination(uint32_t blend) {
  switch (blend) {
    case D3DBLEND_ZERO:
    case D3DBLEND_ONE:
    case D3DBLEND_SRCCOLOR:
    case D3DBLEND_INVSRCCOLOR:
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_BLENDFACTOR:
    case D3DBLEND_INVBLENDFACTOR:
      return true;
    default:
      return false;
  }
}

// Whether the device's states give the same pixels whatever order the billboards are drawn in:
// each one adds a value that does not read the target onto it, and none writes depth or stencil
// for a later one to test against. A state that cannot be read says no.
bool BlendHidesDrawOrder(IDirect3DDevice9Ex* device) {
  if (device == nullptr) return false;
  auto is = [device](D3DRENDERSTATETYPE state, auto test) {
    uint32_t value = 0;
    return SUCCEEDED(device->GetRenderState(state, &value)) && test(value);
  };
  auto on = [](uint32_t value) { return value != 0; };
  auto off = [](uint32_t value) { return value == 0; };
  auto add = [](uint32_t value) { return value == D3DBLENDOP_ADD; };
  auto one = [](uint32_t value) { return value == D3DBLEND_ONE; };
  if (!is(D3DRS_ALPHABLENDENABLE, on) || !is(D3DRS_BLENDOP, add) || !is(D3DRS_DESTBLEND, one) ||
      !is(D3DRS_SRCBLEND, ReadsNoDestination) || !is(D3DRS_ZWRITEENABLE, off) || !is(D3DRS_STENCILENABLE, off) ||
      !is(D3DRS_SRGBWRITEENABLE, off)) {
    return false;
  }
  return is(D3DRS_SEPARATEALPHABLENDENABLE, off) ||
         (is(D3DRS_SEPARATEALPHABLENDENABLE, on) && is(D3DRS_BLENDOPALPHA, add) && is(D3DRS_DESTBLENDALPHA, one) &&
          is(D3DRS_SRCBLENDALPHA, ReadsNoDestination));
}

}  // namespace

CVertexMgr::CVertexMgr(int layer)
    : CEffect(layer, efEffect::kEffectAllGroups, efEffect::kEffectAllGroups, 0.0,
              efEffect::kRegisterAppendOnOverlay) {
  if (InLayerRange(layer)) {
    freeSlots_.swap(g_spareLists[layer].freeSlots);
    slots_.swap(g_spareLists[layer].slots);
  }
}

CVertexMgr* CVertexMgr::OfLayer(int layer) { return InLayerRange(layer) ? g_vertexMgrs[layer] : nullptr; }

CBillboard* CVertexMgr::Add(CBillboard* billboard) {
  if (billboard == nullptr || !InLayerRange(billboard->layer)) return nullptr;
  CVertexMgr*& manager = g_vertexMgrs[billboard->layer];
  if (manager == nullptr) {
    manager = new CVertexMgr(billboard->layer);
    if (g_quadIndices[0] == 0xFFFF) WriteQuadIndices(g_quadIndices, kBillboardBatchQuads);
  }
  if (billboard->flags & kBillboardRegistered) return billboard;
  int32_t slot;
  if (!manager->freeSlots_.empty()) {
    slot = manager->freeSlots_.back();
    manager->freeSlots_.pop_back();
    manager->slots_[static_cast<size_t>(slot)] = billboard;
  } else {
    slot = static_cast<int32_t>(manager->slots_.size());
    manager->slots_.push_back(billboard);
    // Every slot may come free in one frame: the free list grows with the slots, not then.
    manager->freeSlots_.reserve(manager->slots_.capacity());
  }
  billboard->flags |= kBillboardRegistered;
  billboard->index = slot;
  return billboard;
}

CBillboard* CVertexMgr::AddWithTexture(const char* name, CBillboard* billboard) {
  if (Add(billboard) == nullptr) return nullptr;
  ReleaseEffectTexture(&billboard->texture);
  LoadEffectTexture(&billboard->texture, name);
  return billboard;
}

CVertexMgr::~CVertexMgr() {
  for (CBillboard* billboard : slots_) {
    if (billboard == nullptr) continue;
    // A kept billboard goes back to its owner unregistered, so that it may be added again.
    billboard->flags &= ~kBillboardRegistered;
    if (!(billboard->flags & kBillboardKeepOnFinish)) delete billboard;
  }
  if (g_vertexMgrs[layer] == this) g_vertexMgrs[layer] = nullptr;
  if (InLayerRange(layer) && slots_.capacity() > g_spareLists[layer].slots.capacity()) {
    slots_.clear();
    freeSlots_.clear();
    g_spareLists[layer].slots.swap(slots_);
    g_spareLists[layer].freeSlots.swap(freeSlots_);
  }
}

void CVertexMgr::Unregister(size_t index) {
  CBillboard* billboard = slots_[index];
  billboard->flags &= ~kBillboardRegistered;
  slots_[index] = nullptr;
  freeSlots_.push_back(static_cast<int32_t>(index));
  if (billboard->flags & kBillboardKeepOnFinish) {
    billboard->flags |= kBillboardUpdated;
  } else {
    delete billboard;
  }
}

bool CVertexMgr::Update(double dt) {
  // Billboards registered meanwhile (after-images) may grow the array: it is re-read each step.
  for (size_t i = 0; i < slots_.size(); ++i) {
    FetchBillboard(slots_, i + kBillboardsFetchedAhead);
    CBillboard* billboard = slots_[i];
    if (billboard == nullptr) continue;
    double step = dt * billboard->timeScale;
    if (billboard->elapsed < 0.0) {
      billboard->elapsed += step;
      if (billboard->elapsed < 0.0) continue;
    }
    if (!(billboard->flags & kBillboardUpdated) || !(billboard->updateMask & efEffect::EffectUpdateMask)) step = 0.0;
    billboard->elapsed += step;
    if (billboard->Update(step)) {
      billboard->flags |= kBillboardUpdated;
    } else {
      Unregister(i);
    }
  }
  return HasLiveBillboards();
}

void CVertexMgr::TakeBatchState(const CBillboard& billboard) {
  batch_.texture = billboard.texture;
  batch_.depthTest = billboard.depthTest;
  batch_.fvf = billboard.GetFVF();
  batch_.vertexSize = billboard.GetVertexSize();
}

bool CVertexMgr::Draw() {
  if (!HasLiveBillboards()) return false;
  const SavedSamplerState wrapU = SaveAndSetSamplerState(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  const SavedSamplerState wrapV = SaveAndSetSamplerState(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  const SavedRenderState depth = SaveAndSetRenderState(D3DRS_ZENABLE, 0);
  const SavedRenderState lighting = SaveAndSetRenderState(D3DRS_LIGHTING, 0);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3D_SetTransform(D3DTS_WORLD, &identity);
  g_billboardVertexCount = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] != nullptr && (slots_[i]->drawMask & efEffect::EffectDrawMask)) {
      DrawBatches(i);
      break;
    }
  }
  RestoreRenderState(lighting);
  RestoreRenderState(depth);
  RestoreSamplerState(wrapV);
  RestoreSamplerState(wrapU);
  return HasLiveBillboards();
}

void CVertexMgr::DrawBatches(size_t first) {
  TakeBatchState(*slots_[first]);
  const bool anyOrder = BlendHidesDrawOrder(velkor::graphic::current_device());
  if (anyOrder) g_drawable.clear();
  for (size_t i = first; i < slots_.size(); ++i) {
    FetchBillboard(slots_, i + kBillboardsFetchedAhead);
    CBillboard* billboard = slots_[i];
    if (billboard == nullptr || billboard->elapsed < 0.0 || !(billboard->drawMask & efEffect::EffectDrawMask)) {
      continue;
    }
    if (!(billboard->flags & kBillboardUpdated) && !billboard->Update(0.0)) {
      Unregister(i);
      continue;
    }
    if (anyOrder) {
      g_drawable.push_back({billboard, billboard->texture, billboard->GetFVF(), billboard->depthTest});
    } else {
      Append(*billboard);
    }
  }
  if (anyOrder) AppendByBatchState();
  if (g_billboardVertexCount != 0) Flush();
}

uint32_t CVertexMgr::Append(CBillboard& billboard) {
  if (billboard.texture != batch_.texture || billboard.depthTest != batch_.depthTest ||
      billboard.GetFVF() != batch_.fvf || g_billboardVertexCount + kBillboardMaxVertices > kBillboardBatchVertices) {
    if (g_billboardVertexCount != 0) Flush();
    TakeBatchState(billboard);
  }
  const auto count = static_cast<uint32_t>(
      billboard.BuildVertices(g_billboardVertices + g_billboardVertexCount * batch_.vertexSize));
  g_billboardVertexCount += count;
  return count;
}

// One batch per texture, depth-test flag and format, in the order of their first billboards, each
// in slot order. The device is left with the texture and format the slot order would leave it.
void CVertexMgr::AppendByBatchState() {
  // The last billboards to give vertices: in the drawing order, and in the slot order.
  const CBillboard* lastFlushed = nullptr;
  const CBillboard* lastInSlots = nullptr;
  size_t lastInSlotsAt = 0;
  for (size_t head = 0; head < g_drawable.size();) {
    const DrawableBillboard batchHead = g_drawable[head];
    size_t nextHead = g_drawable.size();
    for (size_t i = head; i < g_drawable.size(); ++i) {
      DrawableBillboard& drawable = g_drawable[i];
      if (drawable.billboard == nullptr) continue;
      if (!drawable.SameBatch(batchHead)) {
        nextHead = std::min(nextHead, i);
        continue;
      }
      CBillboard* billboard = drawable.billboard;
      drawable.billboard = nullptr;
      if (Append(*billboard) == 0) continue;
      lastFlushed = billboard;
      if (lastInSlots == nullptr || i > lastInSlotsAt) {
        lastInSlots = billboard;
        lastInSlotsAt = i;
      }
    }
    head = nextHead;
  }
  if (g_billboardVertexCount != 0) Flush();
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device != nullptr && lastInSlots != nullptr &&
      (lastInSlots->texture != lastFlushed->texture || lastInSlots->GetFVF() != lastFlushed->GetFVF())) {
    device->SetFVF(lastInSlots->GetFVF());
    BindBillboardTexture(device, lastInSlots->texture);
  }
}

void CVertexMgr::Flush() {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device != nullptr) {
    device->SetFVF(batch_.fvf);
    BindBillboardTexture(device, batch_.texture);
    device->SetRenderState(D3DRS_ZENABLE, batch_.depthTest ? 1u : 0u);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, g_billboardVertexCount, g_billboardVertexCount / 2,
                                   g_quadIndices, D3DFMT_INDEX16, g_billboardVertices, batch_.vertexSize);
    ++g_billboardDrawCalls;
  }
  g_billboardVertexCount = 0;
}
