#pragma once
// The band remap that streak-balanced rolls and the scene's pacing share: each band of [0, 1]
// maps linearly onto a slightly wider output band, and each band has a rank that a streak must
// reach before the caller may force an outcome.

namespace velkor {

// Remaps x in place and returns whether `level` reaches the rank of x's band (1 for the outer
// bands, 2 for the next ones, 3 for the middle band, never for the two bands beside it).
bool piecewise_curve_remap(double& x, unsigned level);

}  // namespace velkor
