#pragma once
// The debug overlay in the content rectangle's top-left corner: frame rate, recording mark
// (Scroll Lock), back-buffer size, window or fullscreen, refresh rate, display and depth formats
// and the mouse position. Switched by Shift+I.
#include <string>

extern bool frameRateOverlayOn;

void ToggleFrameRateOverlay();
// Every frame; draws only while the overlay is on.
void DrawFrameRateOverlay();
// The overlay's text as it would be drawn now.
std::string FrameRateOverlayText();
// Releases the overlay's font (it is made again on the next draw).
void ReleaseFrameRateOverlayFont();
