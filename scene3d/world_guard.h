#pragma once
// The device's world transform kept across a scope without a heap copy (the render passes run
// every frame): read at the start, written back through the device layer at the end when it
// could be read.
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::core {

class world_guard_t {
 public:
  world_guard_t();
  ~world_guard_t();
  world_guard_t(const world_guard_t&) = delete;
  world_guard_t& operator=(const world_guard_t&) = delete;

 private:
  D3DXMATRIXA16 saved_;
  bool read_ = false;
};

}  // namespace velkor::core
