/*
 * Sums the playing buffers into a float accumulator under the mixer's lock, then clips and rounds
 * each sample into the caller's block.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/sound_buffer.h"

namespace platform::sound {

WaveFormat Mixer::output_format() { return MakePcmFormat(kMixChannels, kMixRate, kMixBits); }

void Mixer::render(int16_t* out, size_t frames) {
  std::lock_guard guard(lock_);
  accumulator_.assign(frames * 2, 0.0f);
  // mix returning false means the buffer has stopped; it leaves the list here, so mix must not
  // change the list.
  std::erase_if(playing_, [&](Buffer* buffer) { return !buffer->mix(accumulator_.data(), frames); });
  for (size_t i = 0; i < frames * 2; ++i) {
    const float sum = accumulator_[i];
    if (sum >= 32767.0f) {
      out[i] = 32767;
    } else if (sum <= -32768.0f) {
      out[i] = -32768;
    } else {
      out[i] = static_cast<int16_t>(std::lround(sum));
    }
  }
}

}  // namespace platform::sound
