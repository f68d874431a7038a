#pragma once
// Uniform reals over the global engine (vlib/random/random_engine.h) at full double precision.

namespace velkor {

// lo + (hi - lo) * r with r = (d0 + d1 * 2^32) / 2^64 of two draws d0 then d1: [lo, hi).
double RandomReal53(double lo, double hi) noexcept;

// `a` when both bounds are equal, else RandomReal53 over the ordered bounds.
double RandomBetween(double a, double b) noexcept;

}  // namespace velkor
