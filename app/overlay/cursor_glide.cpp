#include "app/overlay/cursor_glide.h"

#include <cmath>

#include "app/overlay/cursor.h"
#include "app/settings/settings.h"

CursorGlide cursorGlide;

namespace {

constexpr double kStep = 1.0 / 60.0;

// One coordinate's move: a 1/d part of the way, or all of it when that is under a pixel.
double StepTowards(double from, int target, double divisor) {
  const double step = (target - from) / divisor;
  return std::fabs(step) < 1.0 ? target : from + step;
}

// One step of the glide; false when the glide ends.
bool GlideStep() {
  const platform::win::POINT mouse = GameMousePosition();
  if (mouse.x == cursorGlide.targetX && mouse.y == cursorGlide.targetY) return false;
  const bool started = cursorGlide.lastX != -1.0 || cursorGlide.lastY != -1.0;
  if (started && (mouse.x != std::lround(cursorGlide.lastX) || mouse.y != std::lround(cursorGlide.lastY))) {
    // The user moved the mouse: once is forgiven, twice takes the pointer back.
    if (++cursorGlide.deviations >= 2) return false;
  }
  if (!started) {
    cursorGlide.lastX = mouse.x;
    cursorGlide.lastY = mouse.y;
  }
  // "CursorSpeed" comes from the registry; below 1 it would divide by zero or step backwards.
  const double divisor = CursorSpeed >= 1 ? CursorSpeed : 1;
  cursorGlide.lastX = StepTowards(cursorGlide.lastX, cursorGlide.targetX, divisor);
  cursorGlide.lastY = StepTowards(cursorGlide.lastY, cursorGlide.targetY, divisor);
  SetGameMousePosition(static_cast<int>(std::lround(cursorGlide.lastX)),
                       static_cast<int>(std::lround(cursorGlide.lastY)));
  return true;
}

}  // namespace

void StopCursorGlide() { cursorGlide = CursorGlide{}; }

void UpdateCursorGlide(double dt) {
  if (cursorGlide.targetX < 0) return;
  if (CursorAutoMove == 0) {
    StopCursorGlide();
    return;
  }
  cursorGlide.accumulator += dt;
  while (cursorGlide.accumulator >= kStep) {
    cursorGlide.accumulator -= kStep;
    if (!GlideStep()) {
      StopCursorGlide();
      return;
    }
  }
}
