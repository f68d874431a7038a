/*
 * Writes all three outputs itself for the identity handle and leaves other matrices to
 * D3DXMatrixDecompose.
 */
#include "scene/node/matrix_decompose.h"

namespace velkor::graphic {

bool decompose(const matrix_handle_t& matrix, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
               D3DXVECTOR3* translation) {
  if (matrix == identity_matrix()) {
    *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    *rotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    *translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return true;
  }
  // A null handle that gets here fails with the outputs untouched.
  if (!matrix) return false;
  return SUCCEEDED(D3DXMatrixDecompose(scale, rotation, translation, matrix.get()));
}

}  // namespace velkor::graphic
