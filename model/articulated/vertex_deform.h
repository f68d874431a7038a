#pragma once
// Corner offsets of a deformed part (VERT keys), y pointing down as in the data.
#include <array>
#include <optional>

#include "model/articulated/ss_project.h"
#include "vlib/any.h"

namespace articulated {

struct SVertexDeform {
  std::array<float, 8> offsets;  // x, y of LT, RT, LB, RB; y stored negated; first x NaN while unread

  SVertexDeform();
  bool AllZero() const;
};

SVertexDeform ParseVertexDeform(const any::CAny& value);
// Both keys read: each value interpolated; one read: that one; neither: nothing.
std::optional<SVertexDeform> InterpolateVertexDeform(const SsKeyframe& key1, float t, const SsKeyframe& key2);

}  // namespace articulated
