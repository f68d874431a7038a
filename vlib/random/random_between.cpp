/*
 * Scales two draws from the global engine into a range; equal bounds in RandomBetween return early
 * and leave the engine where it was.
 */
#include "vlib/random/random_between.h"

#include "vlib/random/random_engine.h"

namespace velkor {

double RandomReal53(double lo, double hi) noexcept {
  const double d0 = random_u32();
  const double d1 = random_u32();
  const double r = (d0 + d1 * 4294967296.0) / 18446744073709551616.0;
  return lo + (hi - lo) * r;
}

double RandomBetween(double a, double b) noexcept {
  if (a == b) return a;
  return a < b ? RandomReal53(a, b) : RandomReal53(b, a);
}

}  // namespace velkor
