#include "vlib/math/curve_remap.h"

namespace velkor {

// The constants are the exact doubles the saved roll sequences were made with; do not round them.
bool piecewise_curve_remap(double& x, unsigned level) {
  if (x <= 0.15) {
    x = x / 0.15 * 0.175;
    return level >= 1;
  }
  if (x >= 0.85) {
    x = (x - 0.85) / 0.15000000000000002 * 0.17599999999999993 + 0.825;
    return level >= 1;
  }
  if (x <= 0.3) {
    x = (x - 0.15) / 0.15 * 0.17600000000000002 + 0.149;
    return level >= 2;
  }
  if (x >= 0.7) {
    x = (x - 0.7) / 0.15000000000000002 * 0.17600000000000005 + 0.6749999999999999;
    return level >= 2;
  }
  if (x <= 0.45) {
    x = (x - 0.3) / 0.15000000000000002 * 0.17600000000000005 + 0.299;
    return false;
  }
  if (x >= 0.55) {
    x = (x - 0.55) / 0.1499999999999999 * 0.17599999999999993 + 0.525;
    return false;
  }
  return level >= 3;
}

}  // namespace velkor
