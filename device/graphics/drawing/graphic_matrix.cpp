/*
 * Hands out shared matrices, copies one before a change when others hold it too, and passes world
 * transforms to the device through D3D_SetTransform.
 */
#include "device/graphics/drawing/graphic_matrix.h"

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_no_deleter.h"

namespace velkor::graphic {

matrix_handle_t identity_matrix() {
  static D3DXMATRIXA16 identity(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  static const matrix_handle_t handle = smart_ptr::share_constant(identity);
  // The static handle counts as a holder itself, so a caller's copy brings use_count to at least 2
  // and make_matrix_unique copies the constant instead of letting it be written.
  return handle;
}

matrix_handle_t translation_matrix(float x, float y) {
  if (x == 0.0f && y == 0.0f) return identity_matrix();
  auto matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixTranslation(matrix.get(), x, y, 0.0f);
  return matrix;
}

void make_matrix_unique(matrix_handle_t& matrix) {
  // A null handle stays null, and a sole holder keeps its matrix without an allocation.
  if (matrix && matrix.use_count() > 1) matrix = std::make_shared<D3DXMATRIXA16>(*matrix);
}

void set_world_matrix(const matrix_handle_t& matrix) {
  if (matrix) D3D_SetTransform(D3DTS_WORLD, matrix.get());
}

world_matrix_guard_t::world_matrix_guard_t() {
  IDirect3DDevice9Ex* device = current_device();
  if (device != nullptr && SUCCEEDED(device->GetTransform(D3DTS_WORLD, &saved_))) {
    D3D_SetTransform(D3DTS_WORLD, &saved_);
    saved_flag_ = true;
  }
}

world_matrix_guard_t::~world_matrix_guard_t() {
  if (saved_flag_) D3D_SetTransform(D3DTS_WORLD, &saved_);
}

}  // namespace velkor::graphic
