#pragma once
// The flying triangles a mesh breaks into. The mesh describes each face; the billboard layer
// installs the maker that turns a face into a triangle billboard in its layer's batcher.
#include <cstdint>
#include <functional>

#include "effect/effect_track.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SShatterShard {
  double lifetime = 0.0;
  D3DXVECTOR3 centre{};
  float width = 1.0f;
  float height = 1.0f;
  uint32_t colour = 0xFFFFFFFF;
  float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // texture left, top, right, bottom
  int layer = 0;
  D3DXVECTOR3 spinAxis{};
  const char* texture = nullptr;  // effect texture name
  D3DXVECTOR3 corners[3]{};       // offsets from the centre
  D3DXVECTOR2 texcoords[3]{};
  uint32_t cornerColours[3]{};
};

// How a shard flies once it is made.
struct SShatterFlight {
  EffectTrack position;
  EffectTrack spin;
  EffectTrack alpha;
};

// Gives the new shard its flight.
using shatter_flight_setter_t = std::function<void(const SShatterFlight&)>;
// Makes the shard and adds it to its layer's batcher; empty when the batcher refuses it.
using shatter_shard_maker_t = std::function<shatter_flight_setter_t(const SShatterShard&)>;

// Until a maker is installed every shard is refused.
void set_shatter_shard_maker(shatter_shard_maker_t maker);
const shatter_shard_maker_t& shatter_shard_maker();

}  // namespace efEffect
