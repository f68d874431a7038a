/*
 * Builds layer commands and runs their clocks: both constructors end in Start, which sets state
 * and duration, and Progress then turns elapsed time into an eased share.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/sprite/scenario_layer.h"
#include "vlib/log.h"

double g_RequestedTimeTotal = 0.0;
bool (*g_LayerCommandsSkipping)() = nullptr;

namespace {

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

AnimePage::AnimePage(int32_t operation, int32_t easing, double duration, float x, float y)
    : type(operation), value1(FloatBits(x)), value2(FloatBits(y)), ease(easing) {
  Start(duration);
}

AnimePage::AnimePage(int32_t operation, int32_t value, double duration)
    : type(operation), value1(static_cast<uint32_t>(value)), value2(0), ease(0) {
  Start(duration);
}

void AnimePage::Start(double requested) {
  if (!std::isfinite(requested)) {
    LogPrintf("LayerCommand: duration %f is not a number of seconds; 0 is used", requested);
    requested = 0.0;
  }
  // 3 is active plus barrier, 1 active only: 0.5 holds later commands for half a second, -0.5 runs
  // as long beside them.
  flags = requested > 0.0 ? 3 : 1;
  duration = std::fabs(requested);
  Progress(-1.0);
  g_RequestedTimeTotal += duration;
}

float AnimePage::Progress(double dt) {
  if (duration == 0.0 || (g_LayerCommandsSkipping && g_LayerCommandsSkipping())) return 1.0f;
  if (dt < 0.0) {
    started = 0;
    elapsed = 0.0;
    return 0.0f;
  }
  // The starting step's dt counts too: duration 1 with steps of 0.25 gives 0, 0.5, 0.75, 1.
  elapsed += dt;
  if (!started) {
    started = 1;
    return 0.0f;
  }
  if (elapsed >= duration) return 1.0f;
  const float t = static_cast<float>(std::min(1.0, elapsed / duration));
  if (ease == 0) return t;
  // At t 0.5, ease 1 gives e 0.5 and progress 0.33, a slow start; ease -1 gives e 2 and 0.67. Ease
  // 0 has returned above, as e 1 would divide by zero.
  const float e = ease < 0 ? 1.0f - static_cast<float>(ease) : 1.0f / (static_cast<float>(ease) + 1.0f);
  return 1.0f - (e / ((e - 1.0f) * t + 1.0f) - 1.0f) / (e - 1.0f);
}
