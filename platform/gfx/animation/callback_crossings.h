#pragma once
// Which callback keys of a set a track passes when its position moves forward from `from` to `to`
// (seconds): every key whose unrolled time lies in [from, to), in time order. A looping set
// repeats its keys every period, a ping-pong set passes them forwards then backwards; a set that
// plays once passes each key at most once.
#include <cstddef>
#include <vector>

#include "platform/gfx/animation/d3dx_animation_set.h"

namespace gfx_animation {

// However long a step, no more periods than this are walked through in it.
inline constexpr int kMaxCallbackCyclesPerStep = 1024;

struct CallbackCrossing {
  double time;
  size_t order;
  void* data;
};

// Working room kept between advances, so that a steady advance allocates nothing.
struct CallbackScratch {
  std::vector<D3DXKEY_CALLBACK> keys;
  std::vector<CallbackCrossing> crossings;
};

// Appends the crossed keys' data to `fired`.
void CallbackKeysCrossed(ID3DXAnimationSet* set, double from, double to, CallbackScratch& scratch,
                         std::vector<void*>& fired);

}  // namespace gfx_animation
