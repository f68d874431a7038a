#pragma once
// A snapshot of the device's fog, for billboards that fog their own vertices.
#include <cstdint>

struct SFogState {
  bool enabled = false;
  int32_t modeState = 0;  // the render state the mode was read from: FOGVERTEXMODE or FOGTABLEMODE
  int32_t mode = 0;       // D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR; anything else: no fog
  float density = 0.0f;   // EXP and EXP2; the start for LINEAR
  float end = 0.0f;
  uint32_t color = 0;

  // Reads the device's fog; false (and disabled) when fog is off or a state cannot be read.
  bool Capture();
  // `color` with its alpha byte replaced by the fog factor at `distance`.
  uint32_t ApplyToColor(float distance, uint32_t color) const;
};
