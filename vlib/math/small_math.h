#pragma once
// Small numeric helpers: the periodic wrap of angles, the camera's spherical point and the
// payload size code of a float in the value-tree writers.

namespace velkor {

struct period_t {
  float period;

  // The value wrapped into [0, period): NaN for a NaN value or period and for an infinite
  // period, 0 for a period of 0 or less; +infinity gives the period and -infinity 0.
  float wrap(float value) const;
};

struct point3_t {
  float x;
  float y;
  float z;
};

// The point (0, 0, distance) rotated by pitch about X and then by yaw about Y, computed through
// the same float matrices as the camera (row vectors, each new matrix on the right).
point3_t spherical_point(float yaw, float pitch, float distance);

}  // namespace velkor

// 0 when the float equals 0 (nothing is written), 3 otherwise, NaN included.
int FloatSizeCode(float value);
