#pragma once
// The process entry's body: every engine service brought up in one fixed order, the launcher,
// the main window, the first script, the message pump that drives the frames, and the
// teardown in its own fixed order.
#include <cstdint>

#include "platform/win/types.h"

extern uint8_t d3d9on12Available;
extern uint8_t resetCallbackAdded;

// Runs the game; returns 0, or 1 when the start-up could not make its window (no display, or
// the window refused). A start-up stuck past its bound ends the process with 1 itself.
int GameMain();

// The six header lines of every log.
void WriteLogHeader();
