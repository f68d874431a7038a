#pragma once
// The texture stage states of the eight stages, with Direct3D's defaults.
#include <array>
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_states.h"

namespace platform::gfx {

class TextureStageStates {
 public:
  static constexpr uint32_t kStages = 8;
  static constexpr uint32_t kTypeLimit = D3DTSS_CONSTANT + 1;

  TextureStageStates() { Reset(); }
  void Reset();

  // False for a stage or type the device does not know; nothing changes then.
  bool Set(uint32_t stage, uint32_t type, uint32_t value);
  bool Get(uint32_t stage, uint32_t type, uint32_t* value) const;
  uint32_t get(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const {
    return values_[stage][type];
  }

 private:
  std::array<std::array<uint32_t, kTypeLimit>, kStages> values_{};
};

}  // namespace platform::gfx
