#pragma once
// Applies one of the three-state blend presets for a scope: reads source blend, destination
// blend and blend operation, and only when all three could be read applies the preset and puts
// the read values back at the end.
#include <cstdint>

namespace velkor::graphic {

class raw_blend_guard_t {
 public:
  explicit raw_blend_guard_t(int preset);
  ~raw_blend_guard_t();
  raw_blend_guard_t(const raw_blend_guard_t&) = delete;
  raw_blend_guard_t& operator=(const raw_blend_guard_t&) = delete;

 private:
  uint32_t src_ = 0;
  uint32_t dest_ = 0;
  uint32_t op_ = 0;
  bool saved_ = false;
};

}  // namespace velkor::graphic
