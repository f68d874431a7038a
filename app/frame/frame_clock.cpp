/*
 * Turns clock readings into the time each frame advances the game. MeasureFrameTime gives the
 * elapsed time within its limits and moves lastFrameTime on; AdjustFrameTime then applies the
 * pause, dialog and single-step flags.
 */
#include "app/frame/frame_clock.h"

#include <cfloat>

#include "platform/clock/clock.h"

double lastFrameTime = 0.0;
int paused = 0;
int singleStep = 0;
int windowActive = 1;
int dialogBoxMode = 0;

namespace {

// Time spent inactive or paused does not count: the frame then starts from the reading itself.
bool FrameTimeFrozen() { return lastFrameTime == 0.0 || windowActive == 0 || paused != 0; }

}  // namespace

FrameTime MeasureFrameTime(platform::clock::ElapsedClock& clock) {
  double now = clock.read();
  if (FrameTimeFrozen()) lastFrameTime = now;
  double dt = now - lastFrameTime;
  if (dt < kMinFrameTime) {
    platform::clock::Sleep(1);
    const bool frozen = FrameTimeFrozen();
    const double base = lastFrameTime;
    now = clock.read();
    // Counted from the same base as before the sleep, so the wait is included: 0.4 ms before it
    // and 1.1 ms during it give 1.5 ms.
    dt = now - (frozen ? now : base);
  }
  lastFrameTime = now;
  if (dt > 0.0) {
    if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    if (dt <= kMinFrameTime) dt = kMinFrameTime;
  }
  return {now, dt};
}

FrameTime MeasureFrameTime() { return MeasureFrameTime(platform::clock::ProcessClock()); }

double AdjustFrameTime(double dt, bool withInput) {
  if (withInput && dt <= 0.0) dt = DBL_MIN;
  if (dialogBoxMode != 0 || paused != 0 || !withInput) dt = 0.0;
  // Comes last so that a step overrides the zero just set for the pause.
  if (singleStep != 0) {
    dt = kSingleStepTime;
    paused = 1;
  }
  return dt;
}
