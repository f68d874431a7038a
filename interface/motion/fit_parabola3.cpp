/*
 * Runs the shared three-point fit in float; the three x values must differ.
 */
#include "interface/motion/fit_parabola3.h"

namespace velkor::Interface {

parabola3_t fit_parabola3(float x0, float y0, float x1, float y1, float x2, float y2) {
  return fit_parabola<float>(x0, y0, x1, y1, x2, y2);
}

}  // namespace velkor::Interface
