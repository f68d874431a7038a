/*
 * Scoped guards that read device state, change it for menu drawing and write the old values back
 * when they end. CDrawStateGuard contains a CFilterGuard and saves the render states, addressing,
 * bound buffers, texture and FVF around a drawing pass. CClipGuard saves its state on construction
 * but clips only from Apply or Reset, preferring the scissor and falling back to the viewport.
 * Each guard fetches the current device anew for every operation and leaves device state alone
 * when there is none.
 */
#include "menu2/draw_state_guards.h"

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"

namespace menu2 {
namespace {

IDirect3DDevice9Ex* Device() { return velkor::graphic::current_device(); }

}  // namespace

bool DeviceHasScissorTest() {
  return g_D3DApplication != nullptr &&
         (g_D3DApplication->caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
}

// Without a device both flags stay false, so the later Restore writes nothing.
CFilterGuard::CFilterGuard(uint32_t filter) {
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr) return;
  min_ok_ = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MINFILTER, &min_));
  mag_ok_ = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag_));
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
}

void CFilterGuard::Restore() {
  IDirect3DDevice9Ex* device = Device();
  if (device != nullptr) {
    if (mag_ok_) device->SetSamplerState(0, D3DSAMP_MAGFILTER, mag_);
    if (min_ok_) device->SetSamplerState(0, D3DSAMP_MINFILTER, min_);
  }
  // Clearing the flags makes a second call harmless: CDrawStateGuard's destructor calls Restore,
  // and the destructor of its filter member then calls it again.
  mag_ok_ = min_ok_ = false;
}

const std::array<CDrawStateGuard::SEntry, 21>& CDrawStateGuard::RenderStates() {
  // The position in this table is also the index into saved_ and ok_. Depth testing is on, but
  // with ALWAYS and no depth writes it neither rejects pixels nor changes the depth buffer.
  static const std::array<SEntry, 21> kStates = {{
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_LIGHTING, 0},
      {D3DRS_ZENABLE, 1},
      {D3DRS_ZWRITEENABLE, 0},
      {D3DRS_ZFUNC, D3DCMP_ALWAYS},
      {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_ALPHABLENDENABLE, 1},
      {D3DRS_ALPHATESTENABLE, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_SCISSORTESTENABLE, 0},
      {D3DRS_STENCILENABLE, 0},
      {D3DRS_STENCILREF, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFFu},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
  }};
  return kStates;
}

// The lambda runs while filter_ is being initialised, so the states are set before the filter. It
// writes saved_, ok_ and the address members, which must stay declared before filter_; declared
// after it, their default initialisers would run later and wipe the saved values.
CDrawStateGuard::CDrawStateGuard(bool linear_filter)
    : filter_([&] {
        // The render and address states come first, in table order, then the filter.
        IDirect3DDevice9Ex* device = Device();
        if (device != nullptr) {
          const auto& states = RenderStates();
          for (size_t i = 0; i < states.size(); ++i) {
            ok_[i] = SUCCEEDED(device->GetRenderState(states[i].state, &saved_[i]));
            device->SetRenderState(states[i].state, states[i].value);
          }
          address_u_ok_ = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address_u_));
          device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
          address_v_ok_ = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_ADDRESSV, &address_v_));
          device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        }
        return static_cast<uint32_t>(linear_filter ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      }()) {
  IDirect3DDevice9Ex* device = Device();
  if (device != nullptr) {
    // The getters add a reference to what they return, and the ComPtr members hold it, so the
    // bound objects stay alive until the destructor binds them again.
    stream_ok_ = SUCCEEDED(
        device->GetStreamSource(0, stream_.put(), &stream_offset_, &stream_stride_));
    device->SetStreamSource(0, nullptr, 0, 0);
    indices_ok_ = SUCCEEDED(device->GetIndices(indices_.put()));
    device->SetIndices(nullptr);
    // The texture and FVF are only saved here, not changed; drawing inside the scope replaces
    // them, as the cursor's Draw does.
    texture_ok_ = SUCCEEDED(device->GetTexture(0, texture_.put()));
    fvf_ok_ = SUCCEEDED(device->GetFVF(&fvf_));
  }
  mip_levels_ = g_TextureMipLevels;
  g_TextureMipLevels = 1;
}

CDrawStateGuard::~CDrawStateGuard() {
  // Comes before the device test so that the global is put back even when the device is gone. A
  // saved 0 is written back as 1.
  g_TextureMipLevels = mip_levels_ == 0 ? 1 : mip_levels_;
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr) return;
  if (fvf_ok_) device->SetFVF(fvf_);
  if (texture_ok_) device->SetTexture(0, texture_.get());
  if (indices_ok_) device->SetIndices(indices_.get());
  if (stream_ok_) device->SetStreamSource(0, stream_.get(), stream_offset_, stream_stride_);
  // Called explicitly because the member's own destructor runs only after this body, when the
  // addressing and render states would already have been restored.
  filter_.Restore();
  if (address_v_ok_) device->SetSamplerState(0, D3DSAMP_ADDRESSV, address_v_);
  if (address_u_ok_) device->SetSamplerState(0, D3DSAMP_ADDRESSU, address_u_);
  const auto& states = RenderStates();
  // The test comes before the decrement, so the unsigned index runs from 20 down to 0 and stops
  // without wrapping inside the body.
  for (size_t i = states.size(); i-- > 0;) {
    if (ok_[i]) device->SetRenderState(states[i].state, saved_[i]);
  }
}

// Keeps the pointer, not a copy, so the rectangle must still exist when Apply or Reset uses it.
CClipGuard::CClipGuard(const platform::win::RECT* r) : clip_(r) {
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr) return;
  scissor_supported_ = DeviceHasScissorTest();
  if (scissor_supported_) {
    scissor_test_ok_ =
        SUCCEEDED(device->GetRenderState(D3DRS_SCISSORTESTENABLE, &saved_scissor_test_));
    rect_ok_ = SUCCEEDED(device->GetScissorRect(&saved_rect_));
  }
  // Saved even when scissoring is supported, since ApplyNow falls back to the viewport if a
  // scissor call fails.
  viewport_ok_ = SUCCEEDED(device->GetViewport(&saved_viewport_));
}

CClipGuard::~CClipGuard() {
  RestoreScissor();
  RestoreViewport();
}

// pending_ starts at -1, so the first call clips and later ones do nothing. After Reset, which
// clips by itself, this does nothing either.
void CClipGuard::Apply() {
  if (pending_) {
    pending_ = 0;
    ApplyNow();
  }
}

// The old clip is undone first, so a null rectangle leaves the area unclipped by this guard.
void CClipGuard::Reset(const platform::win::RECT* r) {
  RestoreScissor();
  RestoreViewport();
  clip_ = r;
  pending_ = 0;
  ApplyNow();
}

void CClipGuard::RestoreScissor() {
  IDirect3DDevice9Ex* device = Device();
  if (device != nullptr && (scissor_applied_ || scissor_state_applied_)) {
    if (rect_ok_) device->SetScissorRect(&saved_rect_);
    if (scissor_test_ok_) device->SetRenderState(D3DRS_SCISSORTESTENABLE, saved_scissor_test_);
  }
  scissor_applied_ = scissor_state_applied_ = false;
}

void CClipGuard::RestoreViewport() {
  IDirect3DDevice9Ex* device = Device();
  if (device != nullptr && viewport_applied_ && viewport_ok_) device->SetViewport(&saved_viewport_);
  viewport_applied_ = false;
}

void CClipGuard::ApplyNow() {
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr || clip_ == nullptr) return;
  if (scissor_supported_) {
    const bool rect_set = SUCCEEDED(device->SetScissorRect(clip_));
    const bool test_set = SUCCEEDED(device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1));
    if (rect_set && test_set) {
      scissor_applied_ = scissor_state_applied_ = true;
      // Only one clipping method stays in force; an earlier viewport clip is undone once the
      // scissor works.
      if (viewport_applied_) RestoreViewport();
      return;
    }
  }
  // A viewport that could not be read could not be put back, so it is not replaced.
  if (!viewport_ok_) return;
  D3DVIEWPORT9 viewport{};
  viewport.X = static_cast<uint32_t>(clip_->left);
  viewport.Y = static_cast<uint32_t>(clip_->top);
  // Left 10 and right 110 give X 10 and Width 100. The fields are unsigned, so right must not be
  // less than left, nor bottom less than top.
  viewport.Width = static_cast<uint32_t>(clip_->right - clip_->left);
  viewport.Height = static_cast<uint32_t>(clip_->bottom - clip_->top);
  viewport.MinZ = 0.0f;
  // Direct3D refuses a depth range beyond 1, which would leave the area unclipped.
  viewport.MaxZ = 1.0f;
  if (SUCCEEDED(device->SetViewport(&viewport))) {
    viewport_applied_ = true;
    if (scissor_applied_ || scissor_state_applied_) RestoreScissor();
  }
}

}  // namespace menu2
