#pragma once
// Thunder fields: bolts striking a square or diamond grid of points, each point with a ring flash
// and a thunder ball.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct thunder_field_t {
  int32_t count;  // cells from -(count - 1) to count - 1 each way; none at 0 or less
  float size;
  bool blue;
  bool diamond;  // only the cells |i| + |j| <= count - 1, three bolts each instead of two
  float ballFactor;
  float spacing;
  bool centreBallOnly;
  double delay;
};

// Counts above this are taken as it (with a log line): a request's count would otherwise ask for
// millions of bolts.
inline constexpr int32_t kMostThunderFieldCount = 16;

// The ring alpha of a field of `count`: 0xB4, 0x80, 0x60, 0x40, 0x30, 0x20 for 1 to 6, 0x20 above.
uint32_t ThunderFieldRingAlpha(int32_t count);

void PlayThunderField(const D3DXVECTOR3& position, const thunder_field_t& field);
// A blue field with its sounds.
void PlayThunderStrike(const D3DXVECTOR3& position, int32_t count, float size, bool diamond);
// The same field with heavier sounds.
void PlayThunderStrikeHeavy(const D3DXVECTOR3& position, int32_t count, float size, bool diamond);

}  // namespace efEffect
