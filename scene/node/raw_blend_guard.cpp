/*
 * The constructor saves three Direct3D 9 blend states and then applies a preset; the destructor
 * restores them on whichever device is current by then.
 */
#include "scene/node/raw_blend_guard.h"

#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"

namespace velkor::graphic {

raw_blend_guard_t::raw_blend_guard_t(int preset) {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  if (FAILED(device->GetRenderState(D3DRS_SRCBLEND, &src_)) ||
      FAILED(device->GetRenderState(D3DRS_DESTBLEND, &dest_)) ||
      FAILED(device->GetRenderState(D3DRS_BLENDOP, &op_))) {
    return;
  }
  // Set only after all three reads succeeded; otherwise the destructor would write back zeros or a
  // partial set.
  saved_ = true;
  blend_preset(preset)->apply();
}

raw_blend_guard_t::~raw_blend_guard_t() {
  if (!saved_) return;
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  device->SetRenderState(D3DRS_SRCBLEND, src_);
  device->SetRenderState(D3DRS_DESTBLEND, dest_);
  device->SetRenderState(D3DRS_BLENDOP, op_);
}

}  // namespace velkor::graphic
