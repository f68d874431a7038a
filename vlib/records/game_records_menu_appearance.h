#pragma once
// The draw parameter of a menu appearance and an appearance placed in a menu.
#include <memory>

namespace menu2 {

class CAppearance;

struct matrix4x4_t {
  float m[4][4];
};

// The constant identity matrix shared by the whole menu framework; "no transform" is
// recognised by comparing pointers with it.
const matrix4x4_t* IdentityMatrix();

struct SAppearanceParam {
  float x;
  float y;
  float scale;
  float alpha;
  const matrix4x4_t* transform;  // null: to be worked out again
  matrix4x4_t matrix;            // storage for a transform that is not the identity
};

struct SPlacedAppearance {
  std::shared_ptr<CAppearance> appearance;  // empty: the menu skips it
  SAppearanceParam param;
  float offset_x;
  float offset_y;

  SPlacedAppearance();
};

}  // namespace menu2
