#pragma once
// What a caller asks of the effect dispatcher: an effect id and the values its arm reads. Read
// only during the call; arms that keep something copy it.
#include <bit>
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// A 32-bit value that each id reads either as a float or as an int.
struct SEffectParam {
  uint32_t bits = 0;

  static SEffectParam FromFloat(float value) { return {std::bit_cast<uint32_t>(value)}; }
  static SEffectParam FromInt(int32_t value) { return {static_cast<uint32_t>(value)}; }
  float AsFloat() const { return std::bit_cast<float>(bits); }
  int32_t AsInt() const { return static_cast<int32_t>(bits); }
};

struct SEffectRequest {
  int32_t id = 0;            // 1 to 729 select an arm; every other value the default arm
  double start = 0.0;        // seconds; negative holds the main effect back
  D3DXVECTOR3 position{};    // y is up
  D3DXVECTOR3 target{};      // where travelling effects go
  D3DXVECTOR3 direction{};   // x: the starting actor's facing angle (radians; 0 faces +z)
  float scale = 1.0f;
  int32_t variant = 0;       // colour set or launcher mode
  SEffectParam param1;
  SEffectParam param2;
};

}  // namespace efEffect
