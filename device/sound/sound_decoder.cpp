/*
 * Turns a sound file into PCM bytes. DecodeSoundFile loads the file, picks a decoder by the
 * leading bytes and applies the gain last, to the bytes that decoder reported. The three decoders
 * follow one contract: 0 means failure, a null `data` asks for the count only, and a block already
 * in the slot is filled in place. A block they allocate stays in a SoundBlock until the end, so an
 * early return frees it.
 */
#include "device/sound/sound_decoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/sound/mpeg_decoder.h"
#include "platform/sound/vorbis_decoder.h"
#include "platform/sound/wav_header.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace ps = platform::sound;

namespace {

constexpr const char* kTag = "dslib";
constexpr uint32_t kHeaderBytes = static_cast<uint32_t>(ps::kWavHeaderBytes);
constexpr uint32_t kHeaderScanBytes = static_cast<uint32_t>(ps::kWavHeaderScanBytes);
// Audio compression error codes that our MPEG decoding reports.
constexpr uint32_t kAcmUnspecified = 1;
constexpr uint32_t kAcmNoMemory = 7;
// Nothing decodes to more than this: results are 32-bit counts.
constexpr uint64_t kMaxResultBytes = 0x7FFFFFFF;

// ID3v2: "ID3", version (2 bytes), flags, then the tag size as four 7-bit bytes, most
// significant first; the size counts the bytes after the 10-byte tag header.
uint32_t Id3v2TagBytes(const uint8_t* p) {
  // The caller must have checked that 10 bytes are present. Size bytes 00 00 02 01 give 2 * 128 +
  // 1 = 257, so the tag spans 267 bytes with its header.
  return 10 + ((p[6] & 0x7Fu) << 21 | (p[7] & 0x7Fu) << 14 | (p[8] & 0x7Fu) << 7 | (p[9] & 0x7Fu));
}

// A frame opens with eleven set bits: FF, then a byte whose top three bits are set, as in FF FB.
// The length test comes first so that a short input is not read past its end.
bool IsMpegFrameStart(const uint8_t* p, uint32_t n) { return n >= 2 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0; }

float Scaled(float value, float gain) { return value * gain; }

// trunc(x) saturated to lo..hi; NaN gives 0.
int SaturatedTrunc(float x, int lo, int hi) {
  // The range tests must precede the cast, because converting a float that does not fit an int is
  // undefined. NaN fails both comparisons and would otherwise reach that cast.
  if (std::isnan(x)) return 0;
  if (x <= static_cast<float>(lo)) return lo;
  if (x >= static_cast<float>(hi)) return hi;
  return static_cast<int>(x);
}

// Scales samples in place. 16-bit samples are signed and little-endian: 20000 at gain 2 would be
// 40000 and becomes 32767. 8-bit samples are unsigned around 128: 200 is 72 above the middle, 144
// after doubling, held at 127 and stored as 255. Other sample widths are left as they are, and so
// is an odd last byte of 16-bit data.
void ApplyGain(uint8_t* samples, uint32_t bytes, uint16_t bits, float gain) {
  if (bits == 16) {
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
      // Built from single bytes, so the block needs no alignment; the cast restores the sign,
      // turning bytes 00 80 into -32768.
      const int16_t sample = static_cast<int16_t>(samples[i] | samples[i + 1] << 8);
      const int scaled = SaturatedTrunc(Scaled(sample, gain), -32768, 32767);
      samples[i] = static_cast<uint8_t>(scaled & 0xFF);
      samples[i + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
    }
  } else if (bits == 8) {
    for (uint32_t i = 0; i < bytes; ++i) {
      const int scaled = SaturatedTrunc(Scaled(samples[i] - 128, gain), -128, 127);
      samples[i] = static_cast<uint8_t>(128 + scaled);
    }
  }
}

// The caller's block, or a new zeroed one of `bytes` bytes; null when it cannot be had.
uint8_t* TargetBlock(void** data, uint32_t bytes, SoundBlock& owned) {
  // When the caller's block is used, `owned` stays empty, which is how the decoders later know
  // that there is nothing to hand over.
  if (*data) return static_cast<uint8_t*>(*data);
  // At least one byte is requested because calloc may answer null for zero bytes, which would look
  // like a failed allocation.
  owned.reset(std::calloc(std::max<uint32_t>(bytes, 1), 1));
  return static_cast<uint8_t*>(owned.get());
}

uint32_t DecodeWav(const char* name, const uint8_t* p, uint32_t n, bool whole_file, ps::WaveFormat* format,
                   void** data, uint32_t limit) {
  ps::WavHeader header;
  const ps::WavError error = ps::ReadWavHeader(p, n, header);
  if (error != ps::WavError::None) {
    LogPrintf("%s:WAV Error(%s): %s", kTag, name, ps::WavErrorText(error));
    return 0;
  }
  // The inner min keeps the subtraction from wrapping when the header puts the samples beyond the
  // loaded bytes; `present` is then 0.
  const uint32_t present = n - std::min(n, header.data_offset);
  // A data size past the end of the file only shortens the copy; the result is then what the
  // file holds, so that a damaged size cannot ask for a block the file never filled.
  const uint32_t data_size = whole_file ? std::min(header.data_size, present) : header.data_size;
  // A limit fixes the result even when the file holds less. With a limit of 1000 and 600 bytes of
  // samples, 600 are copied, 400 are zeroed and 1000 is returned.
  const uint32_t result = limit != 0 ? limit : data_size;
  if (result == 0) return 0;
  if (format) *format = header.format;
  if (!data) return result;
  SoundBlock owned;
  uint8_t* block = TargetBlock(data, result, owned);
  if (!block) return 0;
  const uint32_t copied = std::min({data_size, result, present});
  std::memcpy(block, p + header.data_offset, copied);
  std::memset(block + copied, 0, result - copied);
  if (owned) *data = owned.release();
  return result;
}

uint32_t DecodeMpeg(const char* name, const uint8_t* p, uint32_t n, ps::WaveFormat* format, void** data,
                    uint32_t limit) {
  // An ID3v1 tag: the last 128 bytes, beginning with "TAG".
  if (n >= 128 && std::memcmp(p + n - 128, "TAG", 3) == 0) n -= 128;
  // The length is known only after decoding, so even a count-only call decodes into this vector
  // first.
  std::vector<uint8_t> pcm;
  ps::WaveFormat decoded;
  const ps::MpegError error = ps::DecodeMpegAudio(p, n, limit, pcm, decoded);
  if (error != ps::MpegError::None) {
    const uint32_t code = error == ps::MpegError::OutOfMemory ? kAcmNoMemory : kAcmUnspecified;
    LogPrintf("%s:ACM Error(%s): %s", kTag, name, AcmErrorText(code));
    return 0;
  }
  const uint32_t result = static_cast<uint32_t>(pcm.size());
  if (format) *format = decoded;
  if (!data) return result;
  SoundBlock owned;
  uint8_t* block = TargetBlock(data, result, owned);
  if (!block) return 0;
  std::memcpy(block, pcm.data(), result);
  if (owned) *data = owned.release();
  return result;
}

uint32_t DecodeVorbis(const char* name, const uint8_t* p, uint32_t n, ps::WaveFormat* format, void** data,
                      uint32_t limit) {
  ps::VorbisDecoder decoder;
  const int error = decoder.open(p, n);
  if (error != 0) {
    LogPrintf("%s:Ogg/Vorbis Error(%s): %s", kTag, name, VorbisErrorText(error));
    return 0;
  }
  const int channels = decoder.channels();
  const long rate = decoder.rate();
  // The channel test must come first, since the rate test divides by the channel count. Together
  // they keep rate * channels * 2, the bytes per second, within 31 bits.
  if (channels < 1 || channels > 255 || rate < 1 || rate > 0x7FFFFFFF / (channels * 2)) {
    LogPrintf("%s:Ogg/Vorbis Error(%s): %s", kTag, name, VorbisErrorText(ps::kVorbisErrorBadHeader));
    return 0;
  }
  uint32_t result = limit;
  if (result == 0) {
    const int64_t total = decoder.pcm_total();
    if (total < 0) {
      LogPrintf("%s:Ogg/Vorbis Error(%s): %s", kTag, name, VorbisErrorText(ps::kVorbisErrorInvalid));
      return 0;
    }
    // Compares by division so that the product below cannot overflow. Stereo uses 4 bytes per
    // frame, so at most 536870911 frames pass.
    if (static_cast<uint64_t>(total) > kMaxResultBytes / static_cast<uint64_t>(channels * 2)) {
      LogPrintf("%s:Ogg/Vorbis Error(%s): %s", kTag, name, "stream too long.");
      return 0;
    }
    result = static_cast<uint32_t>(total * channels * 2);
  }
  if (format) {
    *format = ps::MakePcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
  }
  if (!data) return result;

  // A new block without a limit grows with what really decodes, never beyond the stream's
  // stated length, so a damaged length cannot make it allocate on its word alone.
  SoundBlock owned;
  uint8_t* block = nullptr;
  uint32_t capacity = result;
  const bool grows = !*data && limit == 0;
  if (*data) {
    block = static_cast<uint8_t*>(*data);
  } else {
    // Growth starts at 1 MiB and doubles up to the stated length: a 3 MiB result goes through 1, 2
    // and 3 MiB.
    capacity = grows ? std::min<uint32_t>(result, 0x100000) : result;
    owned.reset(std::calloc(std::max<uint32_t>(capacity, 1), 1));
    block = static_cast<uint8_t*>(owned.get());
    if (!block) return 0;
  }
  uint32_t got = 0;
  while (got < result) {
    if (got == capacity) {
      const uint32_t larger = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{capacity} * 2, result));
      // If realloc fails, the old block is still valid and `owned` frees it on return. If it
      // succeeds, the old pointer is already gone, so it must be released from `owned` without
      // being freed a second time.
      void* moved = std::realloc(owned.get(), larger);
      if (!moved) return 0;
      owned.release();
      owned.reset(moved);
      block = static_cast<uint8_t*>(moved);
      capacity = larger;
    }
    const uint32_t room = std::min<uint32_t>(capacity - got, INT_MAX);
    const long read = decoder.read(block + got, static_cast<int>(room));
    // A read may deliver less than the room offered, so the loop goes on until the result is full.
    // A value below 1 ends it, and what was decoded up to then is kept and counted.
    if (read < 1) break;
    got += static_cast<uint32_t>(std::min<long>(read, room));
  }
  if (got == 0) return 0;
  if (owned) *data = owned.release();
  return got;
}

}  // namespace

uint32_t DecodeSoundFile(const char* name, ps::WaveFormat* format, void** data, uint32_t limit, float gain) {
  if (!name) return 0;
  uint32_t read_cap = 0;
  // A cap of 0 stands for the whole file. Otherwise the read covers the limit plus a canonical WAV
  // header, held at UINT32_MAX where the sum would wrap.
  if (limit != 0 || !data) read_cap = limit > UINT32_MAX - kHeaderBytes ? UINT32_MAX : limit + kHeaderBytes;
  uint32_t size = 0;
  SoundBlock file(LoadWholeFile(name, &size, read_cap));
  if (!file) return 0;
  // A read that fills its cap exactly may have cut the file, so it counts as partial. With a limit
  // of 1000 the cap is 1044: 700 loaded bytes are the whole file, 1044 may not be.
  bool whole_file = read_cap == 0 || size < read_cap;
  const auto* bytes = static_cast<const uint8_t*>(file.get());

  ps::WaveFormat decoded;
  uint32_t result = 0;
  const uint8_t* p = bytes;
  uint32_t n = size;
  // Stays true only when an ID3 tag claims more bytes than were loaded. The tag cannot be skipped
  // then, and the bytes go to the WAV reader from their start.
  bool as_wav = true;
  if (n >= 10 && std::memcmp(p, "ID3", 3) == 0) {
    const uint32_t tag = Id3v2TagBytes(p);
    if (n >= tag) {
      p += tag;
      n -= tag;
      as_wav = false;
    }
  } else {
    as_wav = false;
  }
  if (!as_wav && IsMpegFrameStart(p, n)) {
    result = DecodeMpeg(name, p, n, &decoded, data, limit);
  } else if (!as_wav && n >= 3 && std::memcmp(p, "Ogg", 3) == 0) {
    result = DecodeVorbis(name, p, n, &decoded, data, limit);
  } else {
    if (as_wav) {
      p = bytes;
      n = size;
    }
    // Chunks before the samples push them past the canonical 44 bytes: a part read looks
    // again, as far as kWavHeaderScanBytes further.
    ps::WavHeader header;
    // With a limit of 1000, samples starting at byte 100 would leave only 944 of them inside a
    // 1044-byte read, hence the second, wider one.
    if (!whole_file && (ps::ReadWavHeader(p, n, header) != ps::WavError::None || header.data_offset > kHeaderBytes)) {
      const uint32_t wider = read_cap > UINT32_MAX - kHeaderScanBytes ? UINT32_MAX : read_cap + kHeaderScanBytes;
      uint32_t wider_size = 0;
      // Taken before the reload, because `p` points into the block that is about to be replaced.
      // After the move below, `bytes` no longer points to live memory and must not be used.
      const auto skipped = static_cast<uint32_t>(p - bytes);
      SoundBlock again(LoadWholeFile(name, &wider_size, wider));
      // If the wider read fails or is shorter than the skipped tag, the first block stays in use.
      if (again && wider_size >= skipped) {
        file = std::move(again);
        p = static_cast<const uint8_t*>(file.get()) + skipped;
        n = wider_size - skipped;
        whole_file = wider_size < wider;
      }
    }
    result = DecodeWav(name, p, n, whole_file, &decoded, data, limit);
  }
  if (result == 0) return 0;
  // The caller's format is written only on success, although a decoder may fill the local one
  // before it fails.
  if (format) *format = decoded;
  // Format tag 1 is plain PCM, the only layout whose samples ApplyGain can interpret.
  if (data && gain != 1.0f && decoded.format_tag == 1) {
    ApplyGain(static_cast<uint8_t*>(*data), result, decoded.bits_per_sample, gain);
  }
  return result;
}

// The texts are string literals, so the caller must not free them. DecodeMpeg passes only codes 1
// and 7.
const char* AcmErrorText(uint32_t code) {
  switch (code) {
    case 1: return "unspecified error.";
    case 2: return "device ID out of range.";
    case 3: return "driver failed enable.";
    case 4: return "device already allocated.";
    case 5: return "device handle is invalid.";
    case 6: return "no device driver present.";
    case 7: return "memory allocation error.";
    case 8: return "function isn't supported.";
    case 9: return "error value out of range.";
    case 10: return "invalid flag passed.";
    case 11: return "invalid parameter passed.";
    case 12: return "handle being used.";
    case 13: return "specified alias not found.";
    case 14: return "bad registry database.";
    case 15: return "registry key not found.";
    case 16: return "registry read error.";
    case 17: return "registry write error.";
    case 18: return "registry delete error.";
    case 19: return "registry value not found.";
    case 20: return "driver does not call DriverCallback.";
    case 21: return "more data to be returned.";
    case 512: return "The requested operation cannot be performed.";
    case 513: return "busy.";
    case 514: return "The stream header specified in pash is currently not prepared.";
    case 515: return "The user chose the Cancel button or the Close command on the System menu to close the dialog box.";
  }
  return "unknown error.";
}

const char* VorbisErrorText(int code) {
  switch (code) {
    case ps::kVorbisErrorRead: return "A read from media returned an error.";
    case ps::kVorbisErrorFault: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case ps::kVorbisErrorNotVorbis: return "Bitstream does not contain any Vorbis data.";
    case ps::kVorbisErrorBadHeader: return "Invalid Vorbis bitstream header.";
    case ps::kVorbisErrorVersion: return "Vorbis version mismatch.";
    case ps::kVorbisErrorInvalid: return "Invalid argument value.";
  }
  return "unknown error.";
}
