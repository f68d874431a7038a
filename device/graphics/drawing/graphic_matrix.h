#pragma once
// Shared matrices: a matrix handle may be held by many users and is made private before a
// change (copy on write). The identity matrix is a built-in constant behind a non-owning handle.
#include <memory>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::graphic {

using matrix_handle_t = std::shared_ptr<D3DXMATRIXA16>;

// The constant identity matrix, always shared.
matrix_handle_t identity_matrix();
// The shared identity for (0, 0), else a new matrix translated by (x, y, 0).
matrix_handle_t translation_matrix(float x, float y);
// When another handle shares the matrix, replaces it by a private copy.
void make_matrix_unique(matrix_handle_t& matrix);
// Gives the matrix to the device as its world transform and keeps it as the cached one.
void set_world_matrix(const matrix_handle_t& matrix);

// Keeps the device's world transform across a scope: read at construction (and recorded as the
// cached world matrix), put back at the end when it could be read. Held in place: the effect
// layers draw inside one every frame.
class world_matrix_guard_t {
 public:
  world_matrix_guard_t();
  ~world_matrix_guard_t();
  world_matrix_guard_t(const world_matrix_guard_t&) = delete;
  world_matrix_guard_t& operator=(const world_matrix_guard_t&) = delete;

 private:
  D3DXMATRIXA16 saved_;
  bool saved_flag_ = false;
};

}  // namespace velkor::graphic
