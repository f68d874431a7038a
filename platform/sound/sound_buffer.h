#pragma once
// Sound buffers shaped after DirectSound's: a secondary buffer holds PCM samples and plays them
// once or looping with a volume (hundredths of dB), a pan and a frequency; its memory can be
// locked for writing while it plays (streaming), and duplicates share the memory. The primary
// buffer only carries the output format.
//
// Buffers are shared (std::shared_ptr): a buffer that is dropped while it plays stops.
// Every call may come from any thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/sound_codes.h"
#include "platform/sound/wave_format.h"

namespace platform::sound {

class Mixer;

class Buffer {
 public:
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // The flags asked for at creation and the size in bytes.
  Result GetCaps(uint32_t* flags, uint32_t* bytes) const;
  Result GetFormat(WaveFormat* format) const;

  // Hundredths of dB, -10000..0; needs DSBCAPS_CTRLVOLUME.
  Result SetVolume(int32_t volume);
  Result GetVolume(int32_t* volume) const;
  // -10000 (left only) .. 10000 (right only); needs DSBCAPS_CTRLPAN.
  Result SetPan(int32_t pan);
  Result GetPan(int32_t* pan) const;
  // Samples per second, 100..200000, or 0 for the format's own rate; needs DSBCAPS_CTRLFREQUENCY.
  Result SetFrequency(uint32_t frequency);
  Result GetFrequency(uint32_t* frequency) const;

  // Starts from the current position (DSBPLAY_LOOPING: wrap at the end instead of stopping);
  // playing again only changes the looping. A buffer that plays to its end stops at position 0.
  Result Play(uint32_t reserved, uint32_t priority, uint32_t flags);
  // Stops and keeps the position.
  Result Stop();
  Result GetStatus(uint32_t* status) const;  // DSBSTATUS_PLAYING | DSBSTATUS_LOOPING
  // Byte offsets of the next frame to be mixed; the write cursor equals the play cursor, since
  // nothing past the play cursor has been read yet.
  Result GetCurrentPosition(uint32_t* play, uint32_t* write) const;
  Result SetCurrentPosition(uint32_t offset);

  // `bytes` of buffer memory from `offset` (DSBLOCK_FROMWRITECURSOR: from the write cursor;
  // DSBLOCK_ENTIREBUFFER: all of it), as one region or, across the end, two.
  Result Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* first_bytes, void** second,
              uint32_t* second_bytes, uint32_t flags);
  Result Unlock(void* first, uint32_t first_bytes, void* second, uint32_t second_bytes);

  uint32_t flags() const { return flags_; }
  uint32_t bytes() const { return bytes_; }
  // The most bytes its memory holds: the largest size a renewal gives it without new memory.
  uint32_t capacity() const { return static_cast<uint32_t>(samples_->capacity()); }

 private:
  friend class Device;
  friend class Mixer;

  Buffer(std::shared_ptr<Mixer> mixer, uint32_t flags, const WaveFormat& format,
         std::shared_ptr<std::vector<uint8_t>> samples);

  bool in_buffer(const void* pointer, uint32_t bytes) const;
  void update_amplitudes();
  // Adds this buffer's next `frames` frames into the stereo accumulator; false once it stopped.
  // Runs under the mixer's lock.
  bool mix(float* accumulator, size_t frames);

  std::shared_ptr<Mixer> mixer_;
  // Fixed but for a renewal, which happens only while nobody else holds the buffer.
  uint32_t flags_;
  WaveFormat format_;
  const std::shared_ptr<std::vector<uint8_t>> samples_;
  uint32_t bytes_;
  uint32_t frame_count_;

  // Play state, guarded by the mixer's lock.
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t frequency_ = 0;
  float left_amplitude_ = 1.0f;
  float right_amplitude_ = 1.0f;
  bool playing_ = false;
  bool looping_ = false;
  uint64_t position_ = 0;  // frames, 32.32 fixed point
};

class PrimaryBuffer {
 public:
  Result GetFormat(WaveFormat* format) const;
  // The mixer renders 44.1 kHz 16-bit stereo; that is the one format this accepts.
  Result SetFormat(const WaveFormat& format);

 private:
  friend class Device;
  PrimaryBuffer() = default;
  WaveFormat format_;
};

}  // namespace platform::sound
