/*
 * Ties a mixer to the output that pulls it and creates the buffers that play through that mixer.
 * Create picks the output by the process-wide kind and hands the device over only once its output
 * has opened. Buffers are made new, renewed in the memory they already have, or duplicated over
 * shared samples. Each holds the mixer through a shared pointer, so a buffer can outlive its
 * device, though nothing pulls it then.
 */
#include "platform/sound/sound_device.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"

namespace platform::sound {
namespace {

std::atomic<OutputKind> output_kind{OutputKind::System};

Result CheckSecondary(const BufferDescription& description) {
  if (description.flags & DSBCAPS_PRIMARYBUFFER) return DSERR_INVALIDPARAM;
  if (description.bytes < DSBSIZE_MIN || description.bytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  if (!IsPlayableFormat(description.format)) return DSERR_BADFORMAT;
  return DS_OK;
}

WaveFormat BufferFormat(const BufferDescription& description) {
  WaveFormat format = description.format;
  // Computed here, not taken from the caller: 44100 Hz with 4-byte frames gives 176400.
  format.avg_bytes_per_sec = format.samples_per_sec * format.block_align;
  return format;
}

}  // namespace

void SetOutputKind(OutputKind kind) { output_kind = kind; }
OutputKind GetOutputKind() { return output_kind; }

Device::Device() : mixer_(std::make_shared<Mixer>()) {}

Device::~Device() { output_.reset(); }  // no pull may run while the device goes away

Result Device::Create(const std::string* id, std::unique_ptr<Device>& device) {
  std::unique_ptr<Device> created(new Device());
  switch (GetOutputKind()) {
    case OutputKind::System: {
      Result result;
      created->output_ = OpenSdlOutput(id, created->mixer_, result);
      // The half-built device is destroyed on this return, and the caller's pointer stays as it
      // was.
      if (!created->output_) return result;
      break;
    }
    case OutputKind::Null:
      created->output_ = OpenNullOutput(created->mixer_);
      break;
    case OutputKind::Manual:
      break;
  }
  device = std::move(created);
  return DS_OK;
}

Result Device::CreatePrimaryBuffer(uint32_t flags, std::unique_ptr<PrimaryBuffer>& buffer) {
  if (!(flags & DSBCAPS_PRIMARYBUFFER)) return DSERR_INVALIDPARAM;
  buffer.reset(new PrimaryBuffer());
  buffer->format_ = Mixer::output_format();
  return DS_OK;
}

Result Device::CreateSoundBuffer(const BufferDescription& description, std::shared_ptr<Buffer>& buffer) {
  const Result checked = CheckSecondary(description);
  if (checked != DS_OK) return checked;
  try {
    auto samples = std::make_shared<std::vector<uint8_t>>(description.bytes);
    // Buffer's constructor is private and open to Device as a friend; std::make_shared could not
    // call it.
    buffer.reset(new Buffer(mixer_, description.flags, BufferFormat(description), std::move(samples)));
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

bool Device::RenewSoundBuffer(const BufferDescription& description, std::shared_ptr<Buffer>& buffer) {
  // Another holder of the buffer, or a duplicate sharing its samples, would see size and contents
  // change underneath it, so both counts must be 1. A false return from either check leaves the
  // buffer untouched.
  if (!buffer || buffer.use_count() != 1 || buffer->samples_.use_count() != 1 || buffer->mixer_ != mixer_) return false;
  // Capacity decides, not the current size: memory made for 4000 bytes can be renewed to 1000 and
  // later to 4000 again.
  if (CheckSecondary(description) != DS_OK || buffer->samples_->capacity() < description.bytes) return false;
  {
    std::lock_guard guard(mixer_->lock_);
    // Once off the list the buffer is out of render's reach, which lets the samples be refilled
    // after the lock is released.
    if (buffer->playing_) std::erase(mixer_->playing_, buffer.get());
    buffer->flags_ = description.flags;
    buffer->format_ = BufferFormat(description);
    buffer->bytes_ = description.bytes;
    buffer->frame_count_ = description.bytes / buffer->format_.block_align;
    buffer->playing_ = false;
    buffer->looping_ = false;
    buffer->position_ = 0;
    buffer->volume_ = 0;
    buffer->pan_ = 0;
    buffer->frequency_ = 0;
    buffer->update_amplitudes();
  }
  // Within its capacity: silence of the new size, in the memory it has.
  buffer->samples_->assign(description.bytes, uint8_t{0});
  return true;
}

Result Device::DuplicateSoundBuffer(const Buffer& original, std::shared_ptr<Buffer>& duplicate) {
  // Another mixer has another lock, so the original's state could not be read under this one.
  if (original.mixer_ != mixer_) return DSERR_INVALIDPARAM;
  std::shared_ptr<Buffer> copy(new Buffer(mixer_, original.flags_, original.format_, original.samples_));
  {
    // The original may be changed by other threads meanwhile. Playing, looping and position are
    // not copied: a duplicate starts stopped at its first frame.
    std::lock_guard guard(mixer_->lock_);
    copy->volume_ = original.volume_;
    copy->pan_ = original.pan_;
    copy->frequency_ = original.frequency_;
    copy->update_amplitudes();
  }
  duplicate = std::move(copy);
  return DS_OK;
}

void Device::render(int16_t* out, size_t frames) { mixer_->render(out, frames); }

}  // namespace platform::sound
