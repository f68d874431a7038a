#include "vlib/records/game_records_menu_appearance.h"

namespace menu2 {

const matrix4x4_t* IdentityMatrix() {
  static const matrix4x4_t kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  return &kIdentity;
}

// param.matrix is left unset: it is only read after transform has been pointed at it.
SPlacedAppearance::SPlacedAppearance() : offset_x(0.0f), offset_y(0.0f) {
  param.x = 0.0f;
  param.y = 0.0f;
  param.scale = 1.0f;
  param.alpha = 1.0f;
  param.transform = IdentityMatrix();
}

}  // namespace menu2
