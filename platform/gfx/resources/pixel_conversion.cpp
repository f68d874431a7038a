/*
 * Turns Direct3D pixel layouts into bytes OpenGL accepts, and turns one colour into a pixel or
 * compressed block of a given format. ConvertForUpload works on whole images, widening small
 * channels to 8 bits or handing compressed data to the DXT decoder. EncodeColor goes the other
 * way, narrowing 8-bit channels and packing them low byte first. The channel helpers round to
 * nearest, so a value widened and then narrowed to the same width comes back unchanged.
 */
#include "platform/gfx/resources/pixel_conversion.h"

#include <cstring>

#include "platform/gfx/resources/dxt_decoder.h"

namespace platform::gfx {
namespace {

// Scales to 0-255, with max / 2 added for rounding: 5 in 3 bits gives (5 * 255 + 3) / 7 = 182.
uint8_t Widen(uint32_t value, int bits) {
  const uint32_t max = (1u << bits) - 1;
  return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// The reverse of Widen: 182 to 3 bits gives (182 * 7 + 127) / 255 = 5.
uint32_t Narrow(uint32_t value8, int bits) {
  const uint32_t max = (1u << bits) - 1;
  return (value8 * max + 127) / 255;
}

// Writes byte by byte, so the result is little-endian whatever the host's order.
void Put16(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* out, uint32_t v) {
  Put16(out, v);
  Put16(out + 2, v >> 16);
}

// The weights add up to 10000, so white stays 255, and the 5000 rounds to nearest.
uint8_t Luminance(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint8_t>((r * 2126 + g * 7152 + b * 722 + 5000) / 10000);
}

}  // namespace

std::vector<uint8_t> ConvertForUpload(const FormatInfo& format, const uint8_t* pixels,
                                      size_t pitch, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  const size_t count = static_cast<size_t>(width) * height;
  if (format.conversion == PixelConversion::kA4L4ToRg8) {
    out.resize(count * 2);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = pixels + y * pitch;
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* o = &out[(static_cast<size_t>(y) * width + x) * 2];
        // 17 is 255 / 15, so a nibble of 0xF becomes 255 and 0xA becomes 170. Luminance, the low
        // nibble, goes to red and alpha to green.
        o[0] = static_cast<uint8_t>((row[x] & 0xF) * 17);
        o[1] = static_cast<uint8_t>((row[x] >> 4) * 17);
      }
    }
  } else if (format.compressed()) {
    out.resize(count * 4);
    DecodeDxtImage(format.format, pixels, pitch, width, height, out.data());
  } else if (format.format == D3DFMT_A8R3G3B2) {
    // A8R3G3B2 (u16): alpha in bits 15-8, red 7-5, green 4-2, blue 1-0.
    out.resize(count * 4);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = pixels + y * pitch;
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = row[x * 2] | (row[x * 2 + 1] << 8);
        uint8_t* o = &out[(static_cast<size_t>(y) * width + x) * 4];
        o[0] = Widen((v >> 5) & 7, 3);
        o[1] = Widen((v >> 2) & 7, 3);
        o[2] = Widen(v & 3, 2);
        o[3] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
  // Empty for a format that matched none of the branches.
  return out;
}

bool EncodeColor(const FormatInfo& format, uint32_t color, uint8_t* out) {
  const uint32_t a = color >> 24;
  const uint32_t r = (color >> 16) & 0xFF;
  const uint32_t g = (color >> 8) & 0xFF;
  const uint32_t b = color & 0xFF;
  switch (format.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      Put32(out, color);
      return true;
    case D3DFMT_R8G8B8:
      // Blue comes first in memory, as it does when Put32 writes 0xAARRGGBB.
      out[0] = static_cast<uint8_t>(b);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(r);
      return true;
    case D3DFMT_R5G6B5:
      Put16(out, (Narrow(r, 5) << 11) | (Narrow(g, 6) << 5) | Narrow(b, 5));
      return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      // One bit of alpha, set from 128 up.
      Put16(out, ((a >= 128 ? 1u : 0u) << 15) | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) |
                     Narrow(b, 5));
      return true;
    case D3DFMT_A4R4G4B4:
      Put16(out, (Narrow(a, 4) << 12) | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4));
      return true;
    case D3DFMT_A2R10G10B10:
      Put32(out, (Narrow(a, 2) << 30) | (Narrow(r, 10) << 20) | (Narrow(g, 10) << 10) |
                     Narrow(b, 10));
      return true;
    case D3DFMT_A2B10G10R10:
      Put32(out, (Narrow(a, 2) << 30) | (Narrow(b, 10) << 20) | (Narrow(g, 10) << 10) |
                     Narrow(r, 10));
      return true;
    case D3DFMT_A8R3G3B2:
      Put16(out, (a << 8) | (Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2));
      return true;
    case D3DFMT_A8:
      out[0] = static_cast<uint8_t>(a);
      return true;
    case D3DFMT_L8:
      out[0] = Luminance(r, g, b);
      return true;
    case D3DFMT_A8L8:
      out[0] = Luminance(r, g, b);
      out[1] = static_cast<uint8_t>(a);
      return true;
    case D3DFMT_A4L4:
      out[0] = static_cast<uint8_t>((Narrow(a, 4) << 4) | Narrow(Luminance(r, g, b), 4));
      return true;
    case D3DFMT_R16F:
      Put16(out, FloatToHalf(static_cast<float>(r) / 255.0f));
      return true;
    case D3DFMT_R32F: {
      const float value = static_cast<float>(r) / 255.0f;
      std::memcpy(out, &value, 4);
      return true;
    }
    default:
      break;
  }
  if (!format.compressed()) return false;
  // A block of one colour: both end points that colour, every index 0.
  uint8_t* colours = out;
  // A 16-byte block holds 8 bytes of alpha before the 8 bytes of colour; an 8-byte block is colour
  // alone.
  if (format.blockBytes == 16) {
    colours = out + 8;
    if (format.format == D3DFMT_DXT2 || format.format == D3DFMT_DXT3) {
      const uint8_t nibble = static_cast<uint8_t>(Narrow(a, 4));
      // Two texels share a byte, so the 4-bit alpha is doubled: 200 narrows to 12 and fills the
      // half with 0xCC.
      std::memset(out, nibble | (nibble << 4), 8);
    } else {
      // Here alpha has two end points followed by 3-bit indices; zero indices pick the first end
      // point.
      std::memset(out, 0, 8);
      out[0] = static_cast<uint8_t>(a);
      out[1] = static_cast<uint8_t>(a);
    }
  }
  const uint32_t c565 = (Narrow(r, 5) << 11) | (Narrow(g, 6) << 5) | Narrow(b, 5);
  Put16(colours, c565);
  Put16(colours + 2, c565);
  std::memset(colours + 4, 0, 4);
  // DXT1 has one alpha bit: index 3 of the three-colour mode is transparent black.
  if (format.format == D3DFMT_DXT1 && a < 128) {
    // Equal end points select the three-colour mode, and 0xFF bytes set the sixteen 2-bit indices
    // to 3.
    Put16(colours, 0);
    Put16(colours + 2, 0);
    std::memset(colours + 4, 0xFF, 4);
  }
  return true;
}

uint16_t FloatToHalf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  const uint32_t sign = (bits >> 16) & 0x8000;
  const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
  uint32_t mantissa = bits & 0x7FFFFF;
  if (exponent == 0xFF) {
    // A NaN gets a fixed mantissa bit, because shifting its own bits down could leave zero, which
    // would read as infinity.
    return static_cast<uint16_t>(sign | 0x7C00 | (mantissa ? 0x200 : 0));
  }
  // Moves the exponent from a bias of 127 to one of 15: 1.0 has 127, becomes 15 and ends as
  // 0x3C00.
  const int32_t halfExponent = exponent - 127 + 15;
  if (halfExponent >= 0x1F) return static_cast<uint16_t>(sign | 0x7C00);
  if (halfExponent <= 0) {
    // Less than half the smallest subnormal, so it rounds to zero with the sign kept.
    if (halfExponent < -10) return static_cast<uint16_t>(sign);
    // A subnormal half has no implied leading one, so the bit is made explicit and shifted down
    // with the rest. For 2^-24, halfExponent is -9 and the shift 23, which leaves 1.
    mantissa |= 0x800000;
    const uint32_t shift = static_cast<uint32_t>(14 - halfExponent);
    uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half & 1))) ++half;
    return static_cast<uint16_t>(sign | half);
  }
  uint32_t half = (static_cast<uint32_t>(halfExponent) << 10) | (mantissa >> 13);
  const uint32_t rest = mantissa & 0x1FFF;
  // Ties go to the even value. For 65520, 0x7BFF is odd and the rest is exactly 0x1000, so the
  // carry gives 0x7C00, infinity.
  if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;  // may carry into the exponent
  return static_cast<uint16_t>(sign | half);
}

}  // namespace platform::gfx
