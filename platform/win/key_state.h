#pragma once
// Key and mouse button state by virtual key, as GetKeyState and GetAsyncKeyState report it:
// bit 15 (a negative result) while the key is down; GetKeyState also reports in bit 0 a toggle
// that flips at each press (Caps Lock's light).
//
// Two tables: the asynchronous one follows the events as the queue takes them from SDL; the
// message one follows the key and button messages as the program retrieves them, so that a
// message procedure sees the state of the moment its message was made.
#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

int16_t GetKeyState(int virtual_key);
int16_t GetAsyncKeyState(int virtual_key);

// Updates of the two tables. `virtual_key` may be side-specific (VK_LSHIFT ...): the generic key
// (VK_SHIFT) is then down while either side is.
void SetAsyncKeyDown(UINT virtual_key, bool down);
void SetMessageKeyDown(UINT virtual_key, bool down);
// Forgets every key (focus lost, tests).
void ClearKeyStates();

}  // namespace platform::win
