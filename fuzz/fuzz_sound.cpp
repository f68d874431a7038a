// Sound files as the game reads them: the WAV chunk walk, MPEG audio (with ID3 tags before and
// after the frames) through libmpg123, and Ogg Vorbis through vorbisfile. Every input goes to
// all three, as a file of the wrong kind would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sound/mpeg_decoder.h"
#include "platform/sound/vorbis_decoder.h"
#include "platform/sound/wav_header.h"
#include "platform/sound/wave_format.h"

namespace sound = platform::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sound::WavHeader header;
  const sound::WavError wav = sound::ReadWavHeader(data, size, header);
  // An accepted header describes whole sample frames; whether the mixer plays its rate and
  // width is asked separately (IsPlayableFormat).
  if (wav == sound::WavError::None &&
      (header.format.channels == 0 || header.format.samples_per_sec == 0 ||
       header.format.block_align != header.format.channels * (header.format.bits_per_sample / 8)))
    std::abort();
  (void)sound::IsPlayableFormat(header.format);
  if (!sound::WavErrorText(wav)) std::abort();

  std::vector<uint8_t> pcm;
  sound::WaveFormat format{};
  // A limit keeps a long stream from making each run slow.
  if (sound::DecodeMpegAudio(data, size, 1 << 20, pcm, format) == sound::MpegError{} && pcm.size() > (1u << 20))
    std::abort();

  sound::VorbisDecoder vorbis;
  if (vorbis.open(data, size) == 0) {
    (void)vorbis.channels();
    (void)vorbis.rate();
    (void)vorbis.pcm_total();
    char buffer[4096];
    for (long total = 0, n; total < (1 << 20) && (n = vorbis.read(buffer, sizeof buffer)) != 0; total += n)
      if (n < 0) break;
  }
  return 0;
}
