/*
 * Saves single pieces of device state and puts them back. The save functions return small records
 * that restore writes back later, while the guard classes do both ends in their constructor and
 * destructor. The device is looked up afresh at each step, so the constructors and destructors
 * that talk to it directly do nothing while there is none. What could not be read is not written
 * back.
 */
#include "device/graphics/drawing/graphic_state_guards.h"

#include "device/graphics/drawing/graphic_device.h"

namespace velkor::graphic {

SavedRenderState save_render_state(D3DRENDERSTATETYPE state) {
  SavedRenderState saved;
  IDirect3DDevice9Ex* device = current_device();
  if (device != nullptr && SUCCEEDED(device->GetRenderState(state, &saved.value))) {
    // Filled in only after a successful read, so the record names a state only when its value is
    // real.
    saved.state = state;
  }
  return saved;
}

SavedRenderState save_and_set(D3DRENDERSTATETYPE state, uint32_t value) {
  SavedRenderState saved = save_render_state(state);
  // The new value is set even if the old one could not be read; the scope then gets its state, but
  // there is nothing to restore.
  if (IDirect3DDevice9Ex* device = current_device()) device->SetRenderState(state, value);
  return saved;
}

SavedSamplerState save_sampler_state(uint32_t sampler, D3DSAMPLERSTATETYPE type) {
  SavedSamplerState saved;
  // The sampler number is stored in any case; it is the type that marks a successful read.
  saved.sampler = sampler;
  IDirect3DDevice9Ex* device = current_device();
  if (device != nullptr && SUCCEEDED(device->GetSamplerState(sampler, type, &saved.value))) {
    saved.type = type;
  }
  return saved;
}

SavedSamplerState save_and_set(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) {
  SavedSamplerState saved = save_sampler_state(sampler, type);
  if (IDirect3DDevice9Ex* device = current_device()) device->SetSamplerState(sampler, type, value);
  return saved;
}

SavedStageState save_and_set(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  SavedStageState saved;
  saved.stage = stage;
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return saved;
  // The read must come before the write below, or the record would hold the new value.
  if (SUCCEEDED(device->GetTextureStageState(stage, type, &saved.value))) saved.type = type;
  device->SetTextureStageState(stage, type, value);
  return saved;
}

void restore(const SavedRenderState& saved) { RestoreRenderState(saved); }
void restore(const SavedSamplerState& saved) { RestoreSamplerState(saved); }

void restore(const SavedStageState& saved) {
  // A record with this marker has no old value to write, so the stage is left as it is.
  if (saved.type == kUnchangedState) return;
  if (IDirect3DDevice9Ex* device = current_device()) {
    device->SetTextureStageState(saved.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(saved.type),
                                 saved.value);
  }
}

filter_guard_t::filter_guard_t(D3DTEXTUREFILTERTYPE filter)
    : mag_(save_and_set(0, D3DSAMP_MAGFILTER, filter)),
      min_(save_and_set(0, D3DSAMP_MINFILTER, filter)) {}

filter_guard_t::~filter_guard_t() {
  // Undone in the opposite order to the constructor's list.
  restore(min_);
  restore(mag_);
}

texture_guard_t::texture_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  // GetTexture adds a reference, which keeps the texture alive while it is unbound. A successful
  // read of no texture also counts as saved, and the destructor then binds null again.
  saved_ = SUCCEEDED(device->GetTexture(0, texture_.put()));
  device->SetTexture(0, nullptr);
}

texture_guard_t::~texture_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  if (saved_ && device != nullptr) device->SetTexture(0, texture_.get());
}

stream_source_guard_t::stream_source_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  // A stream that cannot be read stays bound, unlike the texture and index guards, which unbind
  // whatever the read returned.
  if (device == nullptr || FAILED(device->GetStreamSource(0, buffer_.put(), &offset_, &stride_))) {
    return;
  }
  saved_ = true;
  device->SetStreamSource(0, nullptr, 0, 0);
}

stream_source_guard_t::~stream_source_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  // Offset and stride go back with the buffer, since SetStreamSource replaces all three together.
  if (saved_ && device != nullptr) device->SetStreamSource(0, buffer_.get(), offset_, stride_);
}

index_guard_t::index_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  // The flag, not the pointer, decides about restoring: null is a valid old binding.
  saved_ = SUCCEEDED(device->GetIndices(indices_.put()));
  device->SetIndices(nullptr);
}

index_guard_t::~index_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  if (saved_ && device != nullptr) device->SetIndices(indices_.get());
}

fvf_guard_t::fvf_guard_t(uint32_t fvf) {
  IDirect3DDevice9Ex* device = current_device();
  if (device == nullptr) return;
  // The old format is read before the given one replaces it; if that read fails, the given format
  // stays set after the scope.
  saved_ = SUCCEEDED(device->GetFVF(&fvf_));
  device->SetFVF(fvf);
}

fvf_guard_t::~fvf_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  if (saved_ && device != nullptr) device->SetFVF(fvf_);
}

// Applies the held blend unconditionally, even if nothing in the scope changed it.
blend_guard_t::~blend_guard_t() { saved_.apply(); }

}  // namespace velkor::graphic
