/*
 * Wraps values into a period, finds the point at a yaw, pitch and distance from the origin, and
 * gives a size code for a float. The point comes from multiplying row-major matrices and reading
 * where the origin lands.
 */
#include "vlib/math/small_math.h"

#include <cmath>
#include <limits>

namespace velkor {

float period_t::wrap(float value) const {
  const float p = period;
  if (std::isnan(value) || std::isnan(p)) return std::numeric_limits<float>::quiet_NaN();
  // Tested before the infinities, so a zero or negative period gives 0 even for an infinite value.
  if (p <= 0.0f) return 0.0f;
  if (std::isinf(p)) return std::numeric_limits<float>::quiet_NaN();
  // The period itself is returned here, a result the fmod below cannot give.
  if (value == std::numeric_limits<float>::infinity()) return p;
  if (value == -std::numeric_limits<float>::infinity()) return 0.0f;
  // Lifts a negative value to zero or above, since fmod keeps the sign of its first argument. With
  // period 360, -400 becomes -400 + 360 + 360 * 1 = 320; -360 becomes 360, which fmod then takes
  // to 0.
  if (value < 0.0f) value = value + p + p * std::floor(-value / p);
  return std::fmod(value, p);
}

namespace {

// A 4x4 float matrix, row-major, multiplied as Direct3D does: each entry summed left to right.
struct matrix4_t {
  float m[4][4];

  static matrix4_t identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

  static matrix4_t translation(float x, float y, float z) {
    matrix4_t t = identity();
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
  }

  static matrix4_t rotation_x(float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    matrix4_t r = identity();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
  }

  static matrix4_t rotation_y(float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    matrix4_t r = identity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
  }

  matrix4_t operator*(const matrix4_t& b) const {
    matrix4_t r;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        // Keep this order of additions: float sums depend on it in their last bits.
        float sum = m[i][0] * b.m[0][j];
        sum = sum + m[i][1] * b.m[1][j];
        sum = sum + m[i][2] * b.m[2][j];
        sum = sum + m[i][3] * b.m[3][j];
        r.m[i][j] = sum;
      }
    }
    return r;
  }
};

// The origin transformed as a point: (0, 0, 0, 1) times the matrix, divided by w.
point3_t transform_origin(const matrix4_t& a) {
  const float x = 0.0f * a.m[0][0] + 0.0f * a.m[1][0] + 0.0f * a.m[2][0] + a.m[3][0];
  const float y = 0.0f * a.m[0][1] + 0.0f * a.m[1][1] + 0.0f * a.m[2][1] + a.m[3][1];
  const float z = 0.0f * a.m[0][2] + 0.0f * a.m[1][2] + 0.0f * a.m[2][2] + a.m[3][2];
  const float w = 0.0f * a.m[0][3] + 0.0f * a.m[1][3] + 0.0f * a.m[2][3] + a.m[3][3];
  return {x / w, y / w, z / w};
}

}  // namespace

point3_t spherical_point(float yaw, float pitch, float distance) {
  // Row vectors apply the leftmost matrix first: out along z, then pitch, then yaw. Yaw pi/2,
  // pitch 0 and distance 5 land at about (5, 0, 0), and a small positive pitch moves the point
  // toward negative y.
  matrix4_t result = distance != 0.0f ? matrix4_t::translation(0.0f, 0.0f, distance) : matrix4_t::identity();
  if (pitch != 0.0f) result = result * matrix4_t::rotation_x(pitch);
  if (yaw != 0.0f) result = result * matrix4_t::rotation_y(yaw);
  return transform_origin(result);
}

}  // namespace velkor

// Minus zero also compares equal and gives 0; NaN gives 3.
int FloatSizeCode(float value) { return value == 0.0f ? 0 : 3; }
