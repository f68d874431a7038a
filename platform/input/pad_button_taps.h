#pragma once
// Pad buttons pressed since their state was last read. SDL keeps only a pad's latest state, so
// a press and release that both fall between two reads (a quick tap on a slow frame) would
// leave no trace: while the pad service is open, the button-down events SDL generates are
// noted here as they are made and then dropped from its queue.
#include <cstdint>

namespace platform::input {

void StartPadButtonTaps();
void StopPadButtonTaps();

// True once for each press of the button since the last call for it (joystick and controller
// instance ids as SDL numbers them; controller buttons in SDL's controller numbering).
bool TakeJoystickButtonTap(int32_t instance_id, uint32_t button);
bool TakeControllerButtonTap(int32_t instance_id, int button);

}  // namespace platform::input
