#pragma once
// The software mixer behind every device: it adds the playing buffers into 44.1 kHz 16-bit
// stereo, one block of frames at a time, for whichever output pulls it (the audio device's
// callback, a null output's clock thread, or a test rendering into memory).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/wave_format.h"

namespace platform::sound {

class Buffer;

inline constexpr uint32_t kMixRate = 44100;
inline constexpr uint16_t kMixChannels = 2;
inline constexpr uint16_t kMixBits = 16;

class Mixer {
 public:
  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Mixes `frames` frames of interleaved stereo into `out`. Each playing buffer adds its
  // samples times its volume and pan amplitudes, in the order the buffers started playing;
  // the sum is rounded to the nearest integer and saturated to 16 bits.
  void render(int16_t* out, size_t frames);

  static WaveFormat output_format();

 private:
  friend class Buffer;
  friend class Device;

  // Guards every buffer's play state and the playing list; buffers take it for every call.
  std::mutex lock_;
  std::vector<Buffer*> playing_;
  std::vector<float> accumulator_;
};

}  // namespace platform::sound
