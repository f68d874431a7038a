/*
 * Keeps a box's size and corner in whole screen pixels, working them out again only when the
 * context's scale or translation or the box's geometry revision has changed.
 */
#include "widget/screen_box.h"

#include "scene/node/matrix_decompose.h"
#include "vlib/math/rounding.h"

namespace velkor::widget {

bool game_screen_flag = false;

namespace detail {

// One behind the current revision, so the first place() always computes.
screen_box_t::screen_box_t() : cached_geometry_(geometry_revision - 1) {}

bool screen_box_t::place(const draw::bone_t& context, const rect_t& r) {
  const graphic::matrix_handle_t matrix = context.matrix ? context.matrix : graphic::identity_matrix();
  D3DXVECTOR3 scale;
  D3DXQUATERNION rotation;
  D3DXVECTOR3 translation;
  bool forced = false;
  // If the matrix cannot be decomposed, the last scale and translation stay in use.
  if (graphic::decompose(matrix, &scale, &rotation, &translation) &&
      (scale != scale_ || translation != translation_)) {
    scale_ = scale;
    translation_ = translation;
    forced = true;
  }
  if (!forced && cached_geometry_ == geometry_revision) return false;
  cached_geometry_ = geometry_revision;
  // Size and corner round separately, so moving the box by fractions of a pixel never changes its
  // size.
  width_ = round_half_even((r.right - r.left) * scale_.x);
  height_ = round_half_even((r.bottom - r.top) * scale_.y);
  left_ = round_half_even(scale_.x * r.left + translation_.x);
  top_ = round_half_even(scale_.y * r.top + translation_.y);
  return true;
}

}  // namespace detail

}  // namespace velkor::widget
