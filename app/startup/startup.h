#pragma once
// The process entry's body: every engine service brought up in one fixed order, the launcher,
// the main window, the first script, the message pump that drives the frames, and the
// teardown in its own fixed order.
#include <cstdint>

#include "platform/win/types.h"

extern uint8_t d3d9on12Available;
extern double contentScale;                 // min(ScreenWidth / 1280, ScreenHeight / 720)
extern platform::win::RECT contentRect;     // the centred 16:9 content rectangle
extern double contentAspect;                // its width / height
extern int baseFontHeight;                  // 25 pixels at 1280 x 720
extern uint8_t resetCallbackAdded;

// Runs the game; returns 0 in every case, as the entry does.
int GameMain();

// The content rectangle and scale of a back buffer of this size.
void ComputeContentRect(int width, int height);
int ComputeBaseFontHeight(int width, int height);

// The six header lines of every log.
void WriteLogHeader();
