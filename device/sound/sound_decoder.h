#pragma once
// Sound files of the resource space decoded into PCM in memory: WAV with the canonical 44-byte
// header, MPEG audio frames and Ogg Vorbis, told apart by their first bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/sound/wave_format.h"

// Decodes the file `name` (code page 932, found as a loose file or in an archive) and answers
// the number of PCM bytes, 0 on any failure (logged under "dslib", or by the file layer for a
// missing file).
// - format: receives the PCM format of the result when not null.
// - data: null asks for the byte count only (only the first 44 bytes are read, so the count
//   means something for WAV files only); a slot holding null receives a new block, released
//   with std::free; a slot holding a block has the samples decoded into it, and that block must
//   hold at least the returned number of bytes.
// - limit: 0 for the whole sound. Otherwise a WAV result is exactly `limit` bytes (zeros past
//   the samples), an Ogg Vorbis result at most `limit` bytes in a block of `limit` bytes (and
//   `limit` itself for a count-only call), an MPEG result at most `limit` bytes.
// - gain: 1.0 leaves the samples alone; any other value scales 8- and 16-bit samples of the
//   result, saturating.
uint32_t DecodeSoundFile(const char* name, platform::sound::WaveFormat* format, void** data, uint32_t limit,
                         float gain);

// A block that DecodeSoundFile handed out.
struct SoundBlockFree {
  void operator()(void* block) const { std::free(block); }
};
using SoundBlock = std::unique_ptr<void, SoundBlockFree>;

// The text logged for an audio compression error code ("unspecified error." ...).
const char* AcmErrorText(uint32_t code);
// The text logged for a vorbisfile open error (OV_EREAD ...).
const char* VorbisErrorText(int code);
