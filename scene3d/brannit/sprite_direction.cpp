/*
 * Turns a camera-relative angle into a sprite's direction number and mirror flag in two separate
 * steps. The first pulls an angle near a multiple of 45 degrees to a value one degree beside it;
 * the second maps the result through the object's mode. Neither step keeps state, so the caller
 * must pass the last result back in.
 */
#include "scene3d/brannit/sprite_direction.h"

#include <cmath>
#include <cstdlib>

namespace brannit {
namespace {

float radians(int degrees) { return static_cast<float>(degrees) * 0.017453292f; }

// trunc(v) as an int, 0 where it does not fit.
int whole(double v) {
  const double t = std::trunc(v);
  return t > -2147483648.0 && t < 2147483647.0 ? static_cast<int>(t) : 0;
}

}  // namespace

float SnapRelativeAngle(float rel, float last_angle) {
  const int deg = whole(static_cast<double>(rel * 57.29578f));
  const int prev = whole(static_cast<double>(last_angle * 57.29578f));
  if (deg < 21 || deg > 339) return radians(prev <= 179 ? 1 : 359);
  // 90 and 270 ignore the previous angle; in mode 4 both results give number 1 and differ only in
  // the mirror flag.
  if (deg >= 70 && deg <= 110) return radians(91);
  if (deg >= 160 && deg <= 200) return radians(prev >= 180 ? 181 : 179);
  if (deg >= 250 && deg <= 290) return radians(269);
  // At 50 degrees a previous 46 stays 46 and a previous 44 stays 44, so jitter around 45 does not
  // flip the picture.
  if (deg >= 25 && deg <= 65) return radians(prev >= 45 && prev <= 224 ? 46 : 44);
  if (deg >= 115 && deg <= 155) return radians(prev >= 135 && prev <= 314 ? 136 : 134);
  if (deg >= 205 && deg <= 245) return radians(prev >= 45 && prev <= 224 ? 224 : 226);
  if (deg >= 295 && deg <= 335) return radians(prev >= 135 && prev <= 314 ? 314 : 316);
  return rel;
}

sprite_direction_t DirectionForMode(int directions, double a) {
  // Adding 22.5 centres the sectors: 350 degrees gives 8 and 10 degrees gives 0, which both
  // eight-way modes turn into number 4.
  const int s = whole((a + 22.5) / 45.0);
  const int quarter = whole(a / 90.0);
  switch (directions) {
    case 1:
      return {1, false};
    case 2:
      return {1, a < 180.0};
    case 4:
      return {quarter == 1 || quarter == 2 ? 1 : 3, a < 180.0};
    case 8:
      return {std::abs(4 - s), s >= 1 && s <= 3};
    case -1:
      return {0, false};
    case -2:
      return {whole(a / 180.0) == 1 ? 7 : 1, false};
    case -4:
      return {quarter == 1 ? 7 : quarter == 2 ? 1 : quarter == 3 ? 3 : 5, false};
    case -8:
      return {(s + 4) % 8, false};
    default:
      return {0, false};
  }
}

}  // namespace brannit
