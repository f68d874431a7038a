/*
 * Saves one piece of Direct3D state in each guard's constructor and writes it back in the
 * destructor. A guard whose read failed, or that found no device, stays unarmed and restores
 * nothing. The viewport helper at the end is separate and touches only shared memory, not the
 * device.
 */
#include "camp/draw/device_state_guards.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_texture.h"

namespace velkor::camp {

transform_guard_t::transform_guard_t(D3DTRANSFORMSTATETYPE type) : type_(type) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  armed_ = device != nullptr && SUCCEEDED(device->GetTransform(type_, &saved_));
}

transform_guard_t::~transform_guard_t() {
  if (armed_) D3D_SetTransform(type_, &saved_);
}

viewport_guard_t::viewport_guard_t() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  armed_ = device != nullptr && SUCCEEDED(device->GetViewport(&saved_));
}

viewport_guard_t::~viewport_guard_t() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  // The device is fetched again instead of being kept from the constructor, so a device that has
  // gone by now is skipped.
  if (armed_ && device != nullptr) device->SetViewport(&saved_);
}

light_guard_t::light_guard_t(uint32_t index) : index_(index) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  armed_ = device != nullptr && SUCCEEDED(device->GetLight(index_, &saved_));
}

light_guard_t::~light_guard_t() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (armed_ && device != nullptr) device->SetLight(index_, &saved_);
}

image_texture_guard_t::image_texture_guard_t(graphic::texture_t* image) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  // GetTexture adds a reference to the texture it returns; saved_ holds it, so the texture
  // outlives the time it is unbound.
  if (device == nullptr || FAILED(device->GetTexture(0, saved_.put()))) return;
  armed_ = true;
  IDirect3DBaseTexture9* shown = nullptr;
  if (image != nullptr) {
    image->prepare();
    shown = image->device_texture();
  }
  // A null pointer here leaves stage 0 without a texture.
  device->SetTexture(0, shown);
}

image_texture_guard_t::~image_texture_guard_t() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (armed_ && device != nullptr) device->SetTexture(0, saved_.get());
}

D3DVIEWPORT9& make_viewport_unique(std::shared_ptr<D3DVIEWPORT9>& viewport) {
  if (!viewport) {
    viewport = std::make_shared<D3DVIEWPORT9>();
  } else if (viewport.use_count() > 1) {
    // Detaches this holder only: with two holders, the other keeps the old viewport and its
    // values.
    viewport = std::make_shared<D3DVIEWPORT9>(*viewport);
  }
  return *viewport;
}

}  // namespace velkor::camp
