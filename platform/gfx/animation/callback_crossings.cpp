/*
 * Works on the track's unfolded position, laying each key's repeats out along it. Every key adds
 * its crossings separately, so the time order across keys comes from the sort, and only then is
 * the data appended to `fired`. `scratch` is overwritten in use and carries no results from one
 * call to the next.
 */
#include "platform/gfx/animation/callback_crossings.h"

#include <cmath>

namespace gfx_animation {
namespace {

// Adds first + n * cycle for every n >= 0 that falls in [from, to).
void AddRepeats(double first, double cycle, double from, double to, size_t order, void* data,
                std::vector<CallbackCrossing>& out) {
  double n = 0.0;
  // Jumps to the first repeat not before `from`: first 0.5, cycle 2 and from 3 give ceil(1.25) =
  // 2, so time 4.5.
  if (from > first) n = std::ceil((from - first) / cycle);
  for (int walked = 0; walked < kMaxCallbackCyclesPerStep; ++walked, n += 1.0) {
    const double time = first + n * cycle;
    if (time >= to) break;
    // Rounding in the jump can land just short of `from`.
    if (time >= from) out.push_back({time, order, data});
  }
}

bool Before(const CallbackCrossing& a, const CallbackCrossing& b) {
  return a.time < b.time || (a.time == b.time && a.order < b.order);
}

// Time, then key order, is a total order, so any sort gives the one result; an insertion sort
// needs no room of its own, and a step crosses few keys.
void SortCrossings(std::vector<CallbackCrossing>& crossings) {
  for (size_t i = 1; i < crossings.size(); ++i) {
    const CallbackCrossing moving = crossings[i];
    size_t j = i;
    for (; j > 0 && Before(moving, crossings[j - 1]); --j) crossings[j] = crossings[j - 1];
    crossings[j] = moving;
  }
}

}  // namespace

void CallbackKeysCrossed(ID3DXAnimationSet* set, double from, double to, CallbackScratch& scratch,
                         std::vector<void*>& fired) {
  const uint32_t count = set ? set->GetNumCallbackKeys() : 0;
  // A step backwards or of no length fires nothing.
  if (count == 0 || !(to > from)) return;
  std::vector<D3DXKEY_CALLBACK>& keys = scratch.keys;
  keys.resize(count);
  if (FAILED(set->GetCallbackKeys(keys.data()))) return;
  const double ticks = set->GetSourceTicksPerSecond();
  const double period = set->GetPeriod();
  const D3DXPLAYBACK_TYPE playback = set->GetPlaybackType();

  std::vector<CallbackCrossing>& crossings = scratch.crossings;
  crossings.clear();
  for (size_t i = 0; i < keys.size(); ++i) {
    const double time = double(keys[i].Time) / ticks;
    void* data = keys[i].pCallbackData;
    if (!(period > 0.0) || playback == D3DXPLAY_ONCE) {
      if (time >= from && time < to) crossings.push_back({time, i, data});
    } else if (time < 0.0 || time > period) {
      continue;
    } else if (playback == D3DXPLAY_PINGPONG) {
      AddRepeats(time, 2.0 * period, from, to, i, data, crossings);
      // A cycle passes an inner key twice: with period 2, a key at 0.5 also comes at 3.5. Keys at
      // 0 or at the period sit on a turn and would be added double.
      if (time > 0.0 && time < period)
        AddRepeats(2.0 * period - time, 2.0 * period, from, to, i, data, crossings);
    } else {
      AddRepeats(time, period, from, to, i, data, crossings);
    }
  }
  SortCrossings(crossings);
  for (const CallbackCrossing& crossing : crossings) fired.push_back(crossing.data);
}

}  // namespace gfx_animation
