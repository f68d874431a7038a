#pragma once
// The scenario player's window-message hook: the wheel becomes arrow keys, the mouse hovers and
// decides links, the right button, Escape and Space cancel, the arrow keys move between links.
#include <cstdint>

#include "platform/win/types.h"

// True lets the main window procedure handle the message; false means it was consumed.
bool ScenarioMessageHook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The link an arrow key moves to from `from` (the selected link, or -1 from the cursor point);
// -1 when the selection stays. Keys are VK_LEFT .. VK_DOWN.
int FindLinkInDirection(int from, uint32_t key);
// The link under a client point: the hit sprite link nearest its position, a hit plane link
// at any distance; the last candidate wins. -1 for none.
int FindHoveredLink(platform::win::POINT point);
// Forgets the wheel deltas kept between messages (the scenario reset).
void ResetLinkWheelRemainder();
