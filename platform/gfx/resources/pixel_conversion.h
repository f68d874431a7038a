#pragma once
// Conversions between Direct3D's memory layouts and what OpenGL is given: the formats OpenGL
// has no layout for, and a colour written as one pixel (or one block) of a format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/resources/format_table.h"

namespace platform::gfx {

// For formats whose conversion is not kNone: the image (rows `pitch` apart) as tightly packed
// rows OpenGL takes (RGBA bytes, or red-green bytes for A4L4).
std::vector<uint8_t> ConvertForUpload(const FormatInfo& format, const uint8_t* pixels,
                                      size_t pitch, uint32_t width, uint32_t height);

// `color` (0xAARRGGBB) as one pixel of `format` (bytesPerPixel bytes), or for block-compressed
// formats as one block of that colour (blockBytes bytes). False for depth formats.
bool EncodeColor(const FormatInfo& format, uint32_t color, uint8_t* out);

// IEEE single to half precision, rounded to nearest even; infinities and NaN kept.
uint16_t FloatToHalf(float value);

}  // namespace platform::gfx
