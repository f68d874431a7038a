/*
 * Turns an opacity into a rounded alpha byte, so 0.5 becomes 128.
 */
#include "interface/shape/shape.h"

namespace velkor::Interface {

unsigned alpha_byte(double opacity) {
  const double scaled = opacity * 255.0 + 0.5;
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 255.0) return 255;
  return static_cast<unsigned>(scaled);
}

}  // namespace velkor::Interface
