#pragma once
// The presentation parameters that the device is created and reset with, kept by the settings
// code and derived from the display settings.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

// The template; before the settings are read it holds the device layer's defaults.
extern D3DPRESENT_PARAMETERS presentParameters;
extern uint32_t presentAdapter;  // the adapter of the full-screen mode; 0 in window mode
extern double screenAspect;      // ScreenWidth / ScreenHeight, 16/9 while the height is 0

void ResetPresentParameters();
// The window flag from "Fullscreen" (forced on when the device cannot render into a window),
// the presentation interval from "Vsync", the back-buffer size and adapter from the display
// settings, then LoadPresentSettings.
void ReadPresentSettings();
// Back-buffer format, depth format, refresh rate, presentation interval and multisampling
// from the settings and what the adapter offers.
void LoadPresentSettings();
void UpdateScreenAspect();
