#pragma once
// The WAV header: the RIFF form's chunks up to "data", the format chunk among them. Other
// chunks ("LIST", "fact", ...) before the samples are stepped over.
#include <cstddef>
#include <cstdint>

#include "platform/sound/wave_format.h"

namespace platform::sound {

// The canonical header: the smallest a WAV file can have before its samples.
inline constexpr size_t kWavHeaderBytes = 44;
// How far into a file the chunks before "data" are looked for.
inline constexpr size_t kWavHeaderScanBytes = 64 * 1024;

struct WavHeader {
  WaveFormat format;       // PCM; average bytes per second = rate x block alignment
  uint32_t data_size = 0;  // sample bytes that follow the header, as the header says
  uint32_t data_offset = 0;  // where the samples start (44 in the canonical header)
};

enum class WavError {
  None,
  TooShort,
  NotRiff,
  RiffSize,
  NotWave,
  NoFormatChunk,
  FormatChunkSize,
  NotPcm,
  Channels,
  SampleRate,
  BitsPerSample,
  BlockAlign,
  NoDataChunk,
};

// Reads and checks the header at the start of `bytes`, walking the chunks (each padded to an
// even size) until "data"; a format chunk of 16 bytes or more must come before it. The data
// size is not compared with the bytes present: callers that read only part of a file know
// better what is there.
WavError ReadWavHeader(const uint8_t* bytes, size_t size, WavHeader& header);

// A short English description of the error ("block alignment does not match ...").
const char* WavErrorText(WavError error);

}  // namespace platform::sound
