#include "platform/gfx/animation/callback_crossings.h"

#include <algorithm>
#include <cmath>

namespace gfx_animation {
namespace {

struct Crossing {
  double time;
  size_t order;
  void* data;
};

// Adds first + n * cycle for every n >= 0 that falls in [from, to).
void AddRepeats(double first, double cycle, double from, double to, size_t order, void* data,
                std::vector<Crossing>* out) {
  double n = 0.0;
  if (from > first) n = std::ceil((from - first) / cycle);
  for (int walked = 0; walked < kMaxCallbackCyclesPerStep; ++walked, n += 1.0) {
    const double time = first + n * cycle;
    if (time >= to) break;
    if (time >= from) out->push_back({time, order, data});
  }
}

}  // namespace

std::vector<void*> CallbackKeysCrossed(ID3DXAnimationSet* set, double from, double to) {
  std::vector<void*> fired;
  const uint32_t count = set ? set->GetNumCallbackKeys() : 0;
  if (count == 0 || !(to > from)) return fired;
  std::vector<D3DXKEY_CALLBACK> keys(count);
  if (FAILED(set->GetCallbackKeys(keys.data()))) return fired;
  const double ticks = set->GetSourceTicksPerSecond();
  const double period = set->GetPeriod();
  const D3DXPLAYBACK_TYPE playback = set->GetPlaybackType();

  std::vector<Crossing> crossings;
  for (size_t i = 0; i < keys.size(); ++i) {
    const double time = double(keys[i].Time) / ticks;
    void* data = keys[i].pCallbackData;
    if (!(period > 0.0) || playback == D3DXPLAY_ONCE) {
      if (time >= from && time < to) crossings.push_back({time, i, data});
    } else if (time < 0.0 || time > period) {
      continue;
    } else if (playback == D3DXPLAY_PINGPONG) {
      AddRepeats(time, 2.0 * period, from, to, i, data, &crossings);
      if (time > 0.0 && time < period)
        AddRepeats(2.0 * period - time, 2.0 * period, from, to, i, data, &crossings);
    } else {
      AddRepeats(time, period, from, to, i, data, &crossings);
    }
  }
  std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
    return a.time < b.time || (a.time == b.time && a.order < b.order);
  });
  fired.reserve(crossings.size());
  for (const Crossing& crossing : crossings) fired.push_back(crossing.data);
  return fired;
}

}  // namespace gfx_animation
