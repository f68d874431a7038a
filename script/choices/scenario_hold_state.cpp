/*
 * Keeps the shared hold and wheel words; without a DIApplication the wheel rests at 59 (120 / 2 -
 * 1) and no key state is synchronised.
 */
#include "script/choices/scenario_hold_state.h"

#include "device/input/input_application.h"
#include "script/scenario_state.h"

int32_t HoldCount = 0;
int32_t WheelAccumulator = 59;
uint8_t LinkInputBlocked = 0;

int32_t WheelRestValue() {
  DIApplication* input = DIApplication::Instance();
  return input ? input->snapshot().half_wheel_delta_less_one : 59;
}

void ResetWheelAndKeys() {
  WheelAccumulator = WheelRestValue();
  if (DIApplication::Instance()) DIApplication::SyncKeyState(!ScenarioSettings().main_window_active());
}
