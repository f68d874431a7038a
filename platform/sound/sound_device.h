#pragma once
// The sound device, shaped after DirectSound's device object: it opens an output, makes the
// primary buffer (the output format) and secondary buffers, and mixes them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/wave_format.h"

namespace platform::sound {

class AudioOutput;
class Mixer;

struct BufferDescription {
  uint32_t flags = 0;
  uint32_t bytes = 0;    // secondary buffers: DSBSIZE_MIN..DSBSIZE_MAX
  WaveFormat format;     // secondary buffers: a playable format (IsPlayableFormat)
};

class Device {
 public:
  // Opens the output device `id` (null: the default device) with the current output kind.
  static Result Create(const std::string* id, std::unique_ptr<Device>& device);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // `flags` must hold DSBCAPS_PRIMARYBUFFER.
  Result CreatePrimaryBuffer(uint32_t flags, std::unique_ptr<PrimaryBuffer>& buffer);
  // A silent (zeroed) stopped buffer at position 0, volume 0, pan 0, the format's rate.
  Result CreateSoundBuffer(const BufferDescription& description, std::shared_ptr<Buffer>& buffer);
  // Makes `buffer` again what CreateSoundBuffer(description) would make, in its own memory: only
  // a buffer of this device that nobody else holds, whose memory no duplicate shares and holds
  // the description's size (capacity()), and only for a description CreateSoundBuffer takes.
  // False, leaving it untouched, otherwise.
  bool RenewSoundBuffer(const BufferDescription& description, std::shared_ptr<Buffer>& buffer);
  // A stopped buffer at position 0 that shares the original's memory, with its flags, format,
  // volume, pan and frequency.
  Result DuplicateSoundBuffer(const Buffer& original, std::shared_ptr<Buffer>& duplicate);

  // Mixes `frames` frames into `out` (interleaved stereo, 16-bit) at once. Meant for the manual
  // output kind; with another output it competes with the output's own pulls.
  void render(int16_t* out, size_t frames);

 private:
  Device();

  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace platform::sound
