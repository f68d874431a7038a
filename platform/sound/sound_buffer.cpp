/*
 * Keeps each buffer's play state and turns it into mixed samples. Volume, pan, frequency, position
 * and playing change under the mixer's lock, which Mixer::render also holds while it calls mix, so
 * one block sees one consistent state. Play and Stop keep the playing flag and the mixer's list in
 * step, while a buffer that ends inside mix clears its flag and leaves the list to render. Lock
 * and Unlock work on the sample memory itself and do not pause playback.
 */
#include "platform/sound/sound_buffer.h"

#include <algorithm>

#include "platform/sound/mixer.h"
#include "platform/sound/volume_scale.h"

namespace platform::sound {
namespace {

// One frame as a left and a right sample on the 16-bit scale.
struct Frame {
  float left;
  float right;
};

Frame ReadFrame(const uint8_t* data, const WaveFormat& format, uint32_t index) {
  const uint8_t* p = data + static_cast<size_t>(index) * format.block_align;
  float left;
  float right;
  if (format.bits_per_sample == 16) {
    left = static_cast<int16_t>(p[0] | (p[1] << 8));
    right = format.channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : left;
  } else {
    // 8-bit PCM is unsigned with its middle at 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    left = (p[0] - 128) * 256.0f;
    right = format.channels == 2 ? (p[1] - 128) * 256.0f : left;
  }
  return {left, right};
}

}  // namespace

// samples_, bytes_ and frame_count_ must stay declared in this order, since each is computed from
// the one before. block_align must not be 0. A partial frame at the end is not counted: 10 bytes
// of 4-byte frames give 2 frames.
Buffer::Buffer(std::shared_ptr<Mixer> mixer, uint32_t flags, const WaveFormat& format,
               std::shared_ptr<std::vector<uint8_t>> samples)
    : mixer_(std::move(mixer)),
      flags_(flags),
      format_(format),
      samples_(std::move(samples)),
      bytes_(static_cast<uint32_t>(samples_->size())),
      frame_count_(bytes_ / format.block_align) {}

// The mixer's list holds raw pointers, so the buffer has to leave it before it is gone. Taking the
// lock also waits for a render that may be reading this buffer.
Buffer::~Buffer() {
  std::lock_guard guard(mixer_->lock_);
  std::erase(mixer_->playing_, this);
}

Result Buffer::GetCaps(uint32_t* flags, uint32_t* bytes) const {
  if (flags) *flags = flags_;
  if (bytes) *bytes = bytes_;
  return DS_OK;
}

Result Buffer::GetFormat(WaveFormat* format) const {
  if (!format) return DSERR_INVALIDPARAM;
  *format = format_;
  return DS_OK;
}

Result Buffer::SetVolume(int32_t volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  volume_ = volume;
  update_amplitudes();
  return DS_OK;
}

Result Buffer::GetVolume(int32_t* volume) const {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (!volume) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  *volume = volume_;
  return DS_OK;
}

Result Buffer::SetPan(int32_t pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  pan_ = pan;
  update_amplitudes();
  return DS_OK;
}

Result Buffer::GetPan(int32_t* pan) const {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (!pan) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  *pan = pan_;
  return DS_OK;
}

Result Buffer::SetFrequency(uint32_t frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  // 0 lies below the minimum, so it needs this exception to get through.
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  frequency_ = frequency;
  return DS_OK;
}

Result Buffer::GetFrequency(uint32_t* frequency) const {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (!frequency) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  *frequency = frequency_ ? frequency_ : format_.samples_per_sec;
  return DS_OK;
}

Result Buffer::Play(uint32_t reserved, uint32_t /*priority*/, uint32_t flags) {
  if (reserved != 0) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  // The list must hold a buffer at most once; a second entry would mix it twice in each block and
  // run it at double speed.
  if (!playing_) {
    playing_ = true;
    mixer_->playing_.push_back(this);
  }
  return DS_OK;
}

Result Buffer::Stop() {
  std::lock_guard guard(mixer_->lock_);
  if (playing_) {
    playing_ = false;
    std::erase(mixer_->playing_, this);
  }
  return DS_OK;
}

Result Buffer::GetStatus(uint32_t* status) const {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
  return DS_OK;
}

Result Buffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
  std::lock_guard guard(mixer_->lock_);
  // The upper 32 bits are the whole frame: frame 100 with 4-byte frames is byte 400. The fraction
  // is not reported.
  const uint32_t offset = static_cast<uint32_t>(position_ >> 32) * format_.block_align;
  if (play) *play = offset;
  if (write) *write = offset;
  return DS_OK;
}

Result Buffer::SetCurrentPosition(uint32_t offset) {
  if (offset >= bytes_) return DSERR_INVALIDPARAM;
  std::lock_guard guard(mixer_->lock_);
  // Rounds down to the start of a frame and clears the fraction: with 4-byte frames, offset 10
  // becomes frame 2, which is byte 8.
  position_ = static_cast<uint64_t>(offset / format_.block_align) << 32;
  return DS_OK;
}

Result Buffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* first_bytes, void** second,
                    uint32_t* second_bytes, uint32_t flags) {
  if (!first || !first_bytes) return DSERR_INVALIDPARAM;
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = bytes_;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    // GetCurrentPosition takes the mixer's lock, and std::mutex is not recursive, so Lock must not
    // hold it here.
    GetCurrentPosition(nullptr, &offset);
  }
  if (bytes == 0 || bytes > bytes_ || offset >= bytes_) return DSERR_INVALIDPARAM;
  uint8_t* data = samples_->data();
  // With 1000 bytes in the buffer, 300 bytes from offset 900 split into 100 at the end and 200
  // from the start.
  const uint32_t head = std::min(bytes, bytes_ - offset);
  *first = data + offset;
  *first_bytes = head;
  if (head < bytes && (!second || !second_bytes)) return DSERR_INVALIDPARAM;
  if (second) *second = head < bytes ? data : nullptr;
  if (second_bytes) *second_bytes = bytes - head;
  return DS_OK;
}

Result Buffer::Unlock(void* first, uint32_t first_bytes, void* second, uint32_t second_bytes) {
  // A null second pointer passes, since that is what Lock gives for a range that does not wrap.
  if (!in_buffer(first, first_bytes) || (second && !in_buffer(second, second_bytes))) return DSERR_INVALIDPARAM;
  return DS_OK;  // the memory is the buffer's own: writes are already in place
}

bool Buffer::in_buffer(const void* pointer, uint32_t bytes) const {
  const auto* p = static_cast<const uint8_t*>(pointer);
  const uint8_t* data = samples_->data();
  // The length is compared with the room left behind the pointer, not added to the pointer, so a
  // huge length cannot overflow. The end pointer itself passes only with 0 bytes.
  return p >= data && p <= data + bytes_ && bytes <= static_cast<size_t>(data + bytes_ - p);
}

// Must run under the mixer's lock after each change of volume_ or pan_, because mix reads only the
// two amplitudes derived here.
void Buffer::update_amplitudes() {
  const float amplitude = AttenuationToAmplitude(volume_);
  // Pan lowers one side and leaves the other at the volume's amplitude: 600 attenuates the left by
  // -600, and -600 does the same to the right.
  left_amplitude_ = amplitude * (pan_ > 0 ? AttenuationToAmplitude(-pan_) : 1.0f);
  right_amplitude_ = amplitude * (pan_ < 0 ? AttenuationToAmplitude(pan_) : 1.0f);
}

bool Buffer::mix(float* accumulator, size_t frames) {
  if (!playing_) return false;
  // Without a whole frame there is nothing to read, and end would be 0, which the modulo below
  // cannot divide by.
  if (frame_count_ == 0) {
    playing_ = false;
    return false;
  }
  const uint8_t* data = samples_->data();
  const uint32_t rate = frequency_ ? frequency_ : format_.samples_per_sec;
  // Source frames to advance for each output frame, in 32.32 fixed point: 22050 Hz gives
  // 0x80000000, half a frame, and 88200 Hz gives two frames.
  const uint64_t step = (static_cast<uint64_t>(rate) << 32) / kMixRate;
  const uint64_t end = static_cast<uint64_t>(frame_count_) << 32;
  for (size_t i = 0; i < frames; ++i) {
    const uint32_t index = static_cast<uint32_t>(position_ >> 32);
    const uint32_t fraction = static_cast<uint32_t>(position_);
    Frame frame = ReadFrame(data, format_, index);
    // At 44100 Hz from a whole frame the fraction stays 0, and samples go through without
    // interpolation.
    if (fraction != 0) {
      // Linear interpolation towards the next frame (the first one again when looping).
      const uint32_t next_index = index + 1 < frame_count_ ? index + 1 : (looping_ ? 0 : index);
      const Frame next = ReadFrame(data, format_, next_index);
      // Scales the fraction by 2 to the power -32: 0x80000000 becomes 0.5, midway between the two
      // frames.
      const float t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
      frame.left += (next.left - frame.left) * t;
      frame.right += (next.right - frame.right) * t;
    }
    accumulator[2 * i] += frame.left * left_amplitude_;
    accumulator[2 * i + 1] += frame.right * right_amplitude_;
    position_ += step;
    if (position_ >= end) {
      if (!looping_) {
        playing_ = false;
        position_ = 0;
        return false;
      }
      // The remainder keeps the overshoot, so a loop does not lose time. A step can also exceed
      // the buffer: 200000 Hz advances about 4.5 frames, which passes the end of a 2-frame buffer
      // more than once.
      position_ %= end;
    }
  }
  return true;
}

Result PrimaryBuffer::GetFormat(WaveFormat* format) const {
  if (!format) return DSERR_INVALIDPARAM;
  *format = format_;
  return DS_OK;
}

Result PrimaryBuffer::SetFormat(const WaveFormat& format) {
  WaveFormat expected = Mixer::output_format();
  // avg_bytes_per_sec is not compared, so its value does not decide whether a format is accepted.
  if (format.format_tag != expected.format_tag || format.channels != expected.channels ||
      format.samples_per_sec != expected.samples_per_sec || format.block_align != expected.block_align ||
      format.bits_per_sample != expected.bits_per_sample)
    return DSERR_BADFORMAT;
  format_ = format;
  return DS_OK;
}

}  // namespace platform::sound
