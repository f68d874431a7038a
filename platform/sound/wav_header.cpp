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
//    0  "RIFF"                    4  RIFF size (at least 36)      8  "WAVE"
//   12  "fmt "                   16  format chunk size (16)      20  format tag (1, PCM)
//   22  channels (>= 1)          24  samples per second (>= 1; x alignment fits 32 bits)
//   28  average bytes per second (not used)
//   32  block alignment          34  bits per sample (8, 16, 24 or 32); alignment = channels x bits / 8
//   36  "data"                   40  data size                   44  samples
WavError ReadWavHeader(const uint8_t* bytes, size_t size, WavHeader& header) {
  if (!bytes || size < kWavHeaderBytes) return WavError::TooShort;
  if (std::memcmp(bytes, "RIFF", 4) != 0) return WavError::NotRiff;
  if (U32(bytes + 4) < kWavHeaderBytes - 8) return WavError::RiffSize;
  if (std::memcmp(bytes + 8, "WAVE", 4) != 0) return WavError::NotWave;
  if (std::memcmp(bytes + 12, "fmt ", 4) != 0) return WavError::NoFormatChunk;
  if (U32(bytes + 16) != 16) return WavError::FormatChunkSize;
  if (U16(bytes + 20) != 1) return WavError::NotPcm;

  const uint16_t channels = U16(bytes + 22);
  const uint32_t rate = U32(bytes + 24);
  const uint16_t block_align = U16(bytes + 32);
  const uint16_t bits = U16(bytes + 34);
  if (channels == 0) return WavError::Channels;
  if (rate == 0 || static_cast<uint64_t>(rate) * block_align > 0xFFFFFFFFu) return WavError::SampleRate;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return WavError::BitsPerSample;
  if (block_align == 0 || static_cast<uint32_t>(block_align) != static_cast<uint32_t>(channels) * (bits / 8))
    return WavError::BlockAlign;
  if (std::memcmp(bytes + 36, "data", 4) != 0) return WavError::NoDataChunk;

  header.format.format_tag = 1;
  header.format.channels = channels;
  header.format.samples_per_sec = rate;
  header.format.block_align = block_align;
  header.format.bits_per_sample = bits;
  header.format.avg_bytes_per_sec = rate * block_align;
  header.data_size = U32(bytes + 40);
  return WavError::None;
}

const char* WavErrorText(WavError error) {
  switch (error) {
    case WavError::None: return "no error";
    case WavError::TooShort: return "shorter than the 44-byte header";
    case WavError::NotRiff: return "no RIFF tag";
    case WavError::RiffSize: return "RIFF size smaller than the header";
    case WavError::NotWave: return "no WAVE tag";
    case WavError::NoFormatChunk: return "no fmt chunk at offset 12";
    case WavError::FormatChunkSize: return "fmt chunk size is not 16";
    case WavError::NotPcm: return "format tag is not PCM";
    case WavError::Channels: return "no channels";
    case WavError::SampleRate: return "sample rate 0 or too high";
    case WavError::BitsPerSample: return "unsupported bits per sample";
    case WavError::BlockAlign: return "block alignment does not match channels and bits";
    case WavError::NoDataChunk: return "no data chunk at offset 36";
  }
  return "unknown error";
}

}  // namespace platform::sound
