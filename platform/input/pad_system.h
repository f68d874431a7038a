#pragma once
// The pad service: SDL's game controller and joystick support, opened once for the game's
// input and closed again with it. Pads are read while the game's window lacks the focus as
// well (the game itself decides to ignore them then), and their state is read on demand, so
// SDL queues no joystick or controller events but the button presses pad_button_taps notes.
//
// Pads belong to the main thread.
#include <cstdint>

namespace platform::input {

// Starts the service (counted: each successful open needs one close). 0 on success, else a
// failure code of pad_results.h.
int32_t OpenPadSystem();
void ClosePadSystem();
bool PadSystemOpen();

}  // namespace platform::input
