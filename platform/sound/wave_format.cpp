/*
 * Builds PCM format records and checks whether the mixer can play one; the check compares the
 * block alignment with the same formula the builder uses.
 */
#include "platform/sound/wave_format.h"

#include "platform/sound/sound_codes.h"

namespace platform::sound {

WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat format;
  format.format_tag = WAVE_FORMAT_PCM;
  format.channels = channels;
  format.samples_per_sec = rate;
  // Stereo 16-bit at 44100 gives 2 x 2 = 4 bytes a frame and so 176400 bytes a second. Nothing is
  // validated here.
  format.block_align = static_cast<uint16_t>(channels * (bits / 8));
  format.avg_bytes_per_sec = rate * format.block_align;
  format.bits_per_sample = bits;
  return format;
}

bool IsPlayableFormat(const WaveFormat& format) {
  if (format.format_tag != WAVE_FORMAT_PCM) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return false;
  if (format.block_align != format.channels * (format.bits_per_sample / 8)) return false;
  return format.samples_per_sec >= DSBFREQUENCY_MIN && format.samples_per_sec <= DSBFREQUENCY_MAX;
}

}  // namespace platform::sound
