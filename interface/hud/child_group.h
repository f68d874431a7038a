#pragma once
// A bare group of draw nodes inside a drawer, so that one part of a block can be rebuilt alone
// while keeping its place in the drawing order.
#include "scene/node/draw.h"

namespace velkor::Interface {

class child_group_t final : public draw::has_children_t {
 public:
  child_group_t() : has_children_t(0, 0.0f) {}
};

}  // namespace velkor::Interface
