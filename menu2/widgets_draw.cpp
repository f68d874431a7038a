// The container's per-frame draw: back to front, plain or layered through the stencil buffer so
// that a group further back is not drawn under the pixels of a group in front.
#include <algorithm>
#include <array>
#include <vector>

#include "device/graphics/drawing/graphic_device.h"
#include "device/text/balloon.h"
#include "menu2/draw_state_guards.h"
#include "menu2/widgets.h"

namespace menu2 {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

IDirect3DDevice9Ex* WidgetsDevice() { return velkor::graphic::current_device(); }

// Render states set for a scope; a state whose read failed is not written back.
class CStateSaver {
 public:
  // Records the device's value only the first time a state is set in this scope, so a later write
  // of the same state cannot replace the value to return to. Once the 16 slots are full, a further
  // state is still set but stays changed after the scope.
  void Set(D3DRENDERSTATETYPE state, uint32_t value) {
    IDirect3DDevice9Ex* device = WidgetsDevice();
    if (device == nullptr) return;
    const auto end = saved_.begin() + count_;
    if (std::none_of(saved_.begin(), end, [&](const Saved& s) { return s.state == state; }) &&
        count_ < saved_.size()) {
      Saved& s = saved_[count_++];
      s = Saved{state, 0, false};
      s.ok = SUCCEEDED(device->GetRenderState(state, &s.value));
    }
    device->SetRenderState(state, value);
  }
  ~CStateSaver() {
    IDirect3DDevice9Ex* device = WidgetsDevice();
    if (device == nullptr) return;
    for (size_t i = count_; i-- > 0;) {
      if (saved_[i].ok) device->SetRenderState(saved_[i].state, saved_[i].value);
    }
  }

 private:
  struct Saved {
    D3DRENDERSTATETYPE state;
    uint32_t value;
    bool ok;
  };
  // A fixed store: a drawn frame allocates nothing.
  std::array<Saved, 16> saved_{};
  size_t count_ = 0;
};

void ClearStencil() {
  if (IDirect3DDevice9Ex* device = WidgetsDevice()) device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

}  // namespace

// The serial test keeps a widget from being drawn twice in one frame. Dispatch and CheckHover
// compare the same field with the previous frame's serial, so a widget left undrawn here also
// misses the input that follows.
bool CWidgets::Drawable(const CWidget* w) const {
  return w->drawn_serial != draw_serial && w->IsVisible() && w->GetGroup() >= min_draw_group;
}

void CWidgets::DrawBalloon() {
  if (!shown_balloon) return;
  CStateSaver states;
  states.Set(D3DRS_ZENABLE, 0);
  states.Set(D3DRS_ZWRITEENABLE, 0);
  states.Set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  states.Set(D3DRS_ALPHATESTENABLE, 1);
  states.Set(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  states.Set(D3DRS_ALPHAREF, 0);
  CFilterGuard filter(D3DTEXF_POINT);
  shown_balloon->Draw();
}

void CWidgets::DrawPlain() {
  WalkBackToFront([&](CWidget* w) {
    if (!Drawable(w)) return;
    w->drawn_serial = draw_serial;
    w->Draw(0);
  });
}

// Walks the widgets twice. In the first walk each depth test fails and the depth-fail operation
// stores the widget's mark in the stencil, so a pixel ends with the mark of the frontmost widget
// covering it and no colour is written. The second walk draws colour only where that mark is not
// above the widget's own; active widgets skip the comparison.
void CWidgets::DrawLayered(int count) {
  ClearStencil();
  {
    CStateSaver states;
    states.Set(D3DRS_ALPHATESTENABLE, 1);
    states.Set(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    states.Set(D3DRS_ALPHAREF, 0);
    states.Set(D3DRS_ZENABLE, 1);
    states.Set(D3DRS_ZWRITEENABLE, 0);
    states.Set(D3DRS_ZFUNC, D3DCMP_NEVER);
    states.Set(D3DRS_STENCILENABLE, 1);
    states.Set(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    states.Set(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    states.Set(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    states.Set(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    states.Set(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
    states.Set(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    IDirect3DDevice9Ex* device = WidgetsDevice();
    // The reference changes per widget through set, which bypasses the saver, so its old value is
    // kept by hand.
    uint32_t saved_ref = 0;
    const bool ref_ok = device != nullptr && SUCCEEDED(device->GetRenderState(D3DRS_STENCILREF, &saved_ref));
    const auto set = [&](D3DRENDERSTATETYPE state, uint32_t value) {
      if (device != nullptr) device->SetRenderState(state, value);
    };
    // Marks rise from back to front, and cap reserves the highest value for active widgets. With
    // stencil_max 255 and three groups, low is 252 and the marks are 253, 254 and 254. With a
    // one-bit buffer cap is 0, so active widgets get 1 and the others 0.
    const int low = std::max(stencil_max - count, 1);
    const int cap = std::max(stencil_max - 1, 0);

    int ref = low;
    int64_t previous_group = -1;
    WalkBackToFront([&](CWidget* w) {
      if (!Drawable(w)) return;
      if (previous_group != static_cast<int64_t>(w->GetGroup())) {
        ref = std::min(ref + 1, cap);
        previous_group = w->GetGroup();
      }
      set(D3DRS_STENCILREF, static_cast<uint32_t>(w->IsActive() ? stencil_max : ref));
      w->drawn_serial = draw_serial;
      w->Draw(1);
      // Takes this frame's serial back, or Drawable would refuse the widget in the second walk.
      --w->drawn_serial;
    });

    set(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    set(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    set(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    set(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    ref = low;
    previous_group = -1;
    WalkBackToFront([&](CWidget* w) {
      if (!Drawable(w)) return;
      if (previous_group != static_cast<int64_t>(w->GetGroup())) {
        ref = std::min(ref + 1, cap);
        previous_group = w->GetGroup();
      }
      if (w->IsActive()) {
        set(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
      } else {
        set(D3DRS_STENCILFUNC, D3DCMP_GREATEREQUAL);
        set(D3DRS_STENCILREF, static_cast<uint32_t>(ref));
      }
      w->drawn_serial = draw_serial;
      w->Draw(0);
    });
    // With the stencil back at zero, the test left by the last widget passes everywhere and cannot
    // cut the balloon.
    ClearStencil();
    DrawBalloon();
    if (ref_ok) set(D3DRS_STENCILREF, saved_ref);
  }
}

void CWidgets::Draw() {
  if (entries.empty()) {
    DrawBalloon();
    return;
  }
  {
    Lock lock(WidgetsLock());
    CDrawStateGuard guard(false);
    if (stencil_probe == 0) {
      // Set before the probe, so a failed query or an unlisted format settles on plain drawing and
      // is not tried again here.
      stencil_probe = -1;
      IDirect3DDevice9Ex* device = WidgetsDevice();
      ComPtr<IDirect3DSurface9> surface;
      D3DSURFACE_DESC desc{};
      if (device != nullptr && SUCCEEDED(device->GetDepthStencilSurface(surface.put())) &&
          surface && SUCCEEDED(surface->GetDesc(&desc))) {
        switch (desc.Format) {
          case D3DFMT_D15S1: stencil_max = 1, stencil_probe = 1; break;
          case D3DFMT_D24X4S4: stencil_max = 15, stencil_probe = 1; break;
          case D3DFMT_D24S8: stencil_max = 255, stencil_probe = 1; break;
          default: break;
        }
      }
    }
    // Counts changes of group among the drawable widgets, which is the number of groups only while
    // the order keeps each group together.
    int count = 0;
    if (stencil_probe == 1) {
      int64_t previous_group = -1;
      for (size_t i = entries.size(); i-- > 0;) {
        const CWidget* w = entries[i].first;
        if (w == nullptr || !Drawable(w)) continue;
        if (previous_group != static_cast<int64_t>(w->GetGroup())) {
          ++count;
          previous_group = w->GetGroup();
        }
      }
    }
    if (count >= 2) {
      // DrawLayered has drawn the balloon itself; going on would draw it twice.
      DrawLayered(count);
      return;
    }
    DrawPlain();
  }
  DrawBalloon();
}

}  // namespace menu2
