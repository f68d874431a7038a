/*
 * Owns a device line and passes device resets on to it: phase 0 makes it let go of its device
 * resources, and a later successful phase restores them.
 */
#include "widget/aa_line_drawer.h"

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/drawing/graphic_device.h"

namespace velkor::widget {

aa_line_drawer_t::aa_line_drawer_t() {
  if (IDirect3DDevice9Ex* device = graphic::current_device()) {
    if (SUCCEEDED(D3DXCreateLine(device, line_.put()))) {
      line_->SetAntialias(1);
    } else {
      line_.reset();
    }
  }
  // Registered even without a line; on_reset checks for that. The destructor must pass the same
  // function and pointer.
  D3D_AddResetCallback(&aa_line_drawer_t::on_reset, this);
}

aa_line_drawer_t::~aa_line_drawer_t() {
  D3D_RemoveResetCallback(&aa_line_drawer_t::on_reset, this);
}

void aa_line_drawer_t::on_reset(int phase, int succeeded, void* data) {
  auto* self = static_cast<aa_line_drawer_t*>(data);
  if (!self->line_) return;
  if (phase == 0) {
    self->line_->OnLostDevice();
  } else if (succeeded) {
    self->line_->OnResetDevice();
  }
}

}  // namespace velkor::widget
