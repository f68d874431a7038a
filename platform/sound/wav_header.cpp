#include "platform/sound/wav_header.h"

#include <cstring>

namespace platform::sound {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Byte layout (little-endian):
//    0  "RIFF"    4  RIFF size (at least 36)    8  "WAVE"
//   12  chunks, each: id (4 bytes), payload size (4), payload, one pad byte after an odd size;
//       the first "fmt " (16 bytes or more) comes before "data", whose payload is the samples.
//   format chunk payload:
//    0  format tag (1, PCM)       2  channels (>= 1)    4  samples per second (>= 1; x alignment fits 32 bits)
//    8  average bytes per second (not used)
//   12  block alignment          14  bits per sample (8, 16, 24 or 32); alignment = channels x bits / 8
WavError ReadWavHeader(const uint8_t* bytes, size_t size, WavHeader& header) {
  if (!bytes || size < kWavHeaderBytes) return WavError::TooShort;
  if (std::memcmp(bytes, "RIFF", 4) != 0) return WavError::NotRiff;
  if (U32(bytes + 4) < kWavHeaderBytes - 8) return WavError::RiffSize;
  if (std::memcmp(bytes + 8, "WAVE", 4) != 0) return WavError::NotWave;

  const uint8_t* format = nullptr;
  uint32_t data_offset = 0;
  uint32_t data_size = 0;
  size_t at = 12;
  // Every step moves on by at least the 8-byte chunk header, so the walk ends within `size`.
  while (size - at >= 8) {
    const uint8_t* chunk = bytes + at;
    const uint32_t payload = U32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return WavError::NoFormatChunk;
      data_size = payload;
      data_offset = static_cast<uint32_t>(at + 8);
      break;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !format) {
      if (payload < 16 || size - at - 8 < 16) return WavError::FormatChunkSize;
      format = chunk + 8;
    }
    const uint64_t next = static_cast<uint64_t>(at) + 8 + payload + (payload & 1);
    if (next > size) break;
    at = static_cast<size_t>(next);
  }
  if (!format) return WavError::NoFormatChunk;
  if (data_offset == 0) return WavError::NoDataChunk;
  if (U16(format) != 1) return WavError::NotPcm;

  const uint16_t channels = U16(format + 2);
  const uint32_t rate = U32(format + 4);
  const uint16_t block_align = U16(format + 12);
  const uint16_t bits = U16(format + 14);
  if (channels == 0) return WavError::Channels;
  if (rate == 0 || static_cast<uint64_t>(rate) * block_align > 0xFFFFFFFFu) return WavError::SampleRate;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return WavError::BitsPerSample;
  if (block_align == 0 || static_cast<uint32_t>(block_align) != static_cast<uint32_t>(channels) * (bits / 8))
    return WavError::BlockAlign;

  header.format.format_tag = 1;
  header.format.channels = channels;
  header.format.samples_per_sec = rate;
  header.format.block_align = block_align;
  header.format.bits_per_sample = bits;
  header.format.avg_bytes_per_sec = rate * block_align;
  header.data_size = data_size;
  header.data_offset = data_offset;
  return WavError::None;
}

const char* WavErrorText(WavError error) {
  switch (error) {
    case WavError::None: return "no error";
    case WavError::TooShort: return "shorter than the 44-byte header";
    case WavError::NotRiff: return "no RIFF tag";
    case WavError::RiffSize: return "RIFF size smaller than the header";
    case WavError::NotWave: return "no WAVE tag";
    case WavError::NoFormatChunk: return "no fmt chunk before the data chunk";
    case WavError::FormatChunkSize: return "fmt chunk shorter than 16 bytes";
    case WavError::NotPcm: return "format tag is not PCM";
    case WavError::Channels: return "no channels";
    case WavError::SampleRate: return "sample rate 0 or too high";
    case WavError::BitsPerSample: return "unsupported bits per sample";
    case WavError::BlockAlign: return "block alignment does not match channels and bits";
    case WavError::NoDataChunk: return "no data chunk";
  }
  return "unknown error";
}

}  // namespace platform::sound
