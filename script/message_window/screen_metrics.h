#pragma once
// The back buffer's size as the message windows see it (the game area's edges without a device).
struct ScreenSize {
  int width = 0;
  int height = 0;
};
ScreenSize ScreenMetrics();
// Tests set the size; width 0 follows the device again.
void OverrideScreenMetrics(ScreenSize size);
