#pragma once
// The canonical 44-byte WAV header, the only WAV layout the game reads.
#include <cstddef>
#include <cstdint>

#include "platform/sound/wave_format.h"

namespace platform::sound {

inline constexpr size_t kWavHeaderBytes = 44;

struct WavHeader {
  WaveFormat format;       // PCM; average bytes per second = rate x block alignment
  uint32_t data_size = 0;  // sample bytes that follow the header, as the header says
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

// Reads and checks the header at the start of `bytes`. The data size is not compared with
// the bytes present: callers that read only part of a file know better what is there.
WavError ReadWavHeader(const uint8_t* bytes, size_t size, WavHeader& header);

// A short English description of the error ("block alignment does not match ...").
const char* WavErrorText(WavError error);

}  // namespace platform::sound
