#pragma once
// The cursor glide: menus and the battle set a target point and, while "CursorAutoMove" is on,
// the frame moves the real mouse pointer towards it in steps of 1/60 s, each step covering
// 1 / "CursorSpeed" of the remaining distance. Moving the mouse twice against the glide stops it.

struct CursorGlide {
  int targetX = -1;  // client coordinates (screen while fullscreen on adapter 0); -1: none
  int targetY = -1;
  double lastX = -1.0;  // where the glide last put the pointer; -1: not yet
  double lastY = -1.0;
  int deviations = 0;
  double accumulator = 0.0;
};

extern CursorGlide cursorGlide;

// Every frame.
void UpdateCursorGlide(double dt);
// Forgets the target and the progress.
void StopCursorGlide();
