#pragma once
// The 16-byte description of PCM samples that buffers and decoders exchange: the leading part
// of the Windows wave format record, without its extra-size field.
#include <cstdint>

namespace platform::sound {

struct WaveFormat {
  uint16_t format_tag = 0;  // 1: PCM
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;  // bytes of one frame (all channels)
  uint16_t bits_per_sample = 0;

  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

static_assert(sizeof(WaveFormat) == 16);

// PCM at rate samples per second, `channels` channels of `bits` bits.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// Whether the mixer can play the format: PCM, 1 or 2 channels of 8 or 16 bits, a block
// alignment that matches them, and a rate the frequency control accepts.
bool IsPlayableFormat(const WaveFormat& format);

}  // namespace platform::sound
