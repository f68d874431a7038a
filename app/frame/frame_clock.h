#pragma once
// The frame time: how far one frame advances the game, from the process clock and the pause
// state. Inactive or paused time is never counted; a frame advances by at least 1/990 s and at
// most 1/15 s; a single step while paused advances by 1/30 s; a modal dialog, a pause or a
// repaint advance by nothing.
#include "platform/clock/elapsed_time.h"

extern double lastFrameTime;  // clock value at the previous frame; 0 before the first
extern int paused;            // 1 while the game is paused
extern int singleStep;        // one frame of 1/30 s while paused; cleared after the frame
extern int windowActive;      // 1 while the main window may run the game; starts at 1
extern int dialogBoxMode;     // 1 while a modal dialog is shown over the game

inline constexpr double kMinFrameTime = 1.0 / 990.0;
inline constexpr double kMaxFrameTime = 1.0 / 15.0;
inline constexpr double kSingleStepTime = 1.0 / 30.0;
inline constexpr double kFrameRateInterval = 1.0;

struct FrameTime {
  double now;  // the clock reading the frame counts from
  double dt;
};

// Reads the clock (sleeping 1 ms when less than 1/990 s has passed) and moves lastFrameTime on.
FrameTime MeasureFrameTime(platform::clock::ElapsedClock& clock);
FrameTime MeasureFrameTime();  // on the process clock
// The rules that follow the device check: a pump frame never runs with a non-positive time;
// a dialog, a pause or a repaint runs with none; a single step runs 1/30 s and pauses again.
double AdjustFrameTime(double dt, bool withInput);
