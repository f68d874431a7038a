// Building draw contexts: matrix sharing, the filter choice and blend inheritance.
#include <memory>
#include <vector>

#include "scene/node/draw.h"
#include "scene/node/matrix_decompose.h"
#include "vlib/math/small_math.h"

namespace velkor::draw {
namespace {

constexpr float kFullTurn = 6.2831854f;

// Compares exactly, with no tolerance: an element of 1.0001 on the diagonal already makes the
// answer false.
bool is_identity(const D3DXMATRIX& m) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (m.m[row][column] != (row == column ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Every pass combines the matrices of every node again. A combined matrix nobody holds any more
// is written over rather than a new one allocated; one still held elsewhere is never touched.
graphic::matrix_handle_t free_combined_matrix() {
  // A count of 1 means that only this list holds the matrix; the returned copy raises it to 2, so
  // the next call passes over it. The list is per thread, and a reused matrix still has its old
  // values, so the caller must write all of it.
  thread_local std::vector<graphic::matrix_handle_t> combined;
  for (const graphic::matrix_handle_t& handle : combined) {
    if (handle.use_count() == 1) return handle;
  }
  combined.push_back(std::make_shared<D3DXMATRIXA16>());
  return combined.back();
}

}  // namespace

// Runs the cheap handle comparison first and decomposes last. A matrix that cannot be decomposed
// gets 2, and a rotation whose angle wraps to 0 counts as none.
int filter_for_matrix(graphic::matrix_handle_t& matrix) {
  const graphic::matrix_handle_t identity = graphic::identity_matrix();
  if (matrix == identity) return 1;
  if (is_identity(*matrix)) {
    // With the shared handle in place, child contexts recognise the identity by handle and skip
    // the multiplication.
    matrix = identity;
    return 1;
  }
  D3DXVECTOR3 scale;
  D3DXQUATERNION rotation;
  D3DXVECTOR3 translation;
  if (!graphic::decompose(matrix, &scale, &rotation, &translation)) return 2;
  if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) return 2;
  if (rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f && rotation.w == 1.0f) return 1;
  D3DXQUATERNION normalised;
  D3DXQuaternionNormalize(&normalised, &rotation);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  D3DXQuaternionToAxisAngle(&normalised, &axis, &angle);
  if (angle != 0.0f && period_t{kFullTurn}.wrap(angle) != 0.0f) return 2;
  return 1;
}

bone_t::bone_t(graphic::matrix_handle_t matrix, int current_filter, int filter, int current_blend,
               int blend, bool snap, double alpha)
    : matrix(std::move(matrix)),
      current_filter(current_filter),
      filter(filter),
      current_blend(current_blend),
      blend(blend),
      snap(snap),
      alpha(alpha) {}

bone_t::bone_t(const bone_t& parent, const bone_state_t& local) {
  const graphic::matrix_handle_t identity = graphic::identity_matrix();
  // An empty handle stands for no transform.
  const graphic::matrix_handle_t& own = local.matrix ? local.matrix : identity;
  const graphic::matrix_handle_t& above = parent.matrix ? parent.matrix : identity;
  if (above == identity) {
    matrix = own;
  } else if (own == identity) {
    matrix = above;
  } else {
    graphic::matrix_handle_t combined = free_combined_matrix();
    // D3DX uses row vectors, so the local transform on the left applies before the parent's.
    D3DXMatrixMultiply(combined.get(), own.get(), above.get());
    matrix = std::move(combined);
  }
  current_filter = parent.filter;
  if (local.filter != 0) {
    filter = local.filter;
  } else if (parent.filter >= 2) {
    // A parent's 2 is passed on, but a parent's 1 is not: the combined matrix then decides, so a
    // scaled child of a point-filtered parent gets 2.
    filter = parent.filter;
  } else {
    filter = filter_for_matrix(matrix);
  }
  current_blend = parent.blend;
  blend = local.blend != -1 ? local.blend : parent.blend;
  snap = filter < 2;
  // Opacity multiplies down the tree: 0.5 under 0.5 gives 0.25.
  alpha = local.alpha * parent.alpha;
}

// The guards live in this context, so it must outlast the drawing that relies on them.
void bone_t::apply_guards() {
  if (filter != 0 && filter != current_filter) {
    filter_guard.emplace(static_cast<D3DTEXTUREFILTERTYPE>(filter));
  }
  if (blend != -1 && blend != current_blend) blend_guard.emplace(blend);
}

}  // namespace velkor::draw
