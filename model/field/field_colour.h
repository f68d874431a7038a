#pragma once
// Colour arithmetic of field drawing.
#include <cstdint>

// A colour component in [0, 1] as a byte: 255 from 1 up, 0 from 0 down, else rounded.
uint32_t FieldColourByte(float component);

// Every component, alpha included, times `scale`.
uint32_t ScaleFieldColour(uint32_t argb, float scale);

// The light colour of field drawing: light 0's diffuse colour while lighting is on and that
// light is enabled, else white.
uint32_t FieldLightColour();
