#pragma once
// MPEG audio (Layers I to III, MPEG-1, -2 and -2.5) decoded from memory to 16-bit PCM through
// libmpg123. Frames are decoded as they stand: no encoder delay or padding is removed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/wave_format.h"

namespace platform::sound {

enum class MpegError {
  None,
  OutOfMemory,  // the decoder or the samples could not be allocated
  Library,      // libmpg123 refused to start or to take the data
  NoAudio,      // no decodable frame in the data
};

// Decodes the frames in `data` into `pcm`, stopping after `limit` bytes when limit is not 0.
// At most 0x7FFFFFFF bytes are produced. On success `format` describes the samples (PCM,
// the first frame's rate and channels, 16 bits).
MpegError DecodeMpegAudio(const uint8_t* data, size_t size, uint32_t limit, std::vector<uint8_t>& pcm,
                          WaveFormat& format);

}  // namespace platform::sound
