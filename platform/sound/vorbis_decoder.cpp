/*
 * Decodes an Ogg Vorbis stream held in memory by giving vorbisfile four callbacks that work on a
 * data pointer, a size and a position. open() points the memory source at the data and lets
 * vorbisfile parse the headers; read() then decodes, pulling more bytes through the callbacks as
 * needed. Until an open succeeds, channels() and rate() give 0, and pcm_total() and read() give
 * -1.
 */
#include "platform/sound/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform::sound {

static_assert(kVorbisErrorRead == OV_EREAD && kVorbisErrorFault == OV_EFAULT && kVorbisErrorInvalid == OV_EINVAL &&
              kVorbisErrorNotVorbis == OV_ENOTVORBIS && kVorbisErrorBadHeader == OV_EBADHEADER &&
              kVorbisErrorVersion == OV_EVERSION);

size_t VorbisMemoryRead(void* destination, size_t element_size, size_t count, void* source) {
  auto* memory = static_cast<VorbisMemorySource*>(source);
  if (!memory || element_size == 0) return 0;
  const size_t left = memory->position < memory->size ? memory->size - memory->position : 0;
  // Only whole elements are copied, as with fread: with 10 bytes left and 4-byte elements, count
  // is at most 2 and the last 2 bytes stay unread.
  count = std::min(count, left / element_size);
  const size_t bytes = count * element_size;
  if (bytes != 0) std::memcpy(destination, memory->data + memory->position, bytes);
  memory->position += bytes;
  return count;
}

int VorbisMemorySeek(void* source, int64_t offset, int whence) {
  auto* memory = static_cast<VorbisMemorySource*>(source);
  if (!memory) return -1;
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<int64_t>(memory->position);
  } else if (whence == SEEK_END) {
    base = static_cast<int64_t>(memory->size);
  } else if (whence != SEEK_SET) {
    offset = 0;
  }
  int64_t target;
  // In 100 bytes of data, offset -30 from the end gives 70; a further 50 from there gives 120,
  // which the next line cuts to 100.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  memory->position = std::min(static_cast<uint64_t>(target), static_cast<uint64_t>(memory->size));
  // The result is an int: a position past INT_MAX reads as INT_MAX (never as the failure -1).
  return static_cast<int>(std::min<size_t>(memory->position, INT_MAX));
}

int VorbisMemoryClose(void* source) { return source ? 0 : -1; }

long VorbisMemoryTell(void* source) {
  auto* memory = static_cast<VorbisMemorySource*>(source);
  if (!memory) return -1;
  return static_cast<long>(memory->position);
}

struct VorbisDecoder::State {
  // vorbisfile keeps a pointer to this source, so it must stay at one address while the file is
  // open; the heap-allocated State ensures that.
  VorbisMemorySource source;
  OggVorbis_File file{};
  bool open = false;
  int section = 0;
};

VorbisDecoder::VorbisDecoder() : state_(std::make_unique<State>()) {}

VorbisDecoder::~VorbisDecoder() {
  if (state_->open) ov_clear(&state_->file);
}

int VorbisDecoder::open(const uint8_t* data, size_t size) {
  if (state_->open) {
    // Releases the earlier stream before its source is overwritten. Dropping `open` here means
    // that a failed reopen leaves nothing for the destructor to clear a second time.
    ov_clear(&state_->file);
    state_->open = false;
  }
  state_->source = {data, size, 0};
  ov_callbacks callbacks;
  callbacks.read_func = &VorbisMemoryRead;
  callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) {
    return VorbisMemorySeek(source, offset, whence);
  };
  callbacks.close_func = &VorbisMemoryClose;
  callbacks.tell_func = &VorbisMemoryTell;
  const int result = ov_open_callbacks(&state_->source, &state_->file, nullptr, 0, callbacks);
  if (result != 0) return result;  // vorbisfile has already cleared the file
  state_->open = true;
  return 0;
}

int VorbisDecoder::channels() const {
  if (!state_->open) return 0;
  const vorbis_info* info = ov_info(&state_->file, -1);
  return info ? info->channels : 0;
}

long VorbisDecoder::rate() const {
  if (!state_->open) return 0;
  const vorbis_info* info = ov_info(&state_->file, -1);
  return info ? info->rate : 0;
}

int64_t VorbisDecoder::pcm_total() {
  if (!state_->open) return -1;
  return ov_pcm_total(&state_->file, -1);
}

long VorbisDecoder::read(void* destination, int bytes) {
  if (!state_->open) return -1;
  // The 0, 2 and 1 ask for little-endian, 2-byte, signed samples. One call may return fewer bytes
  // than asked, so filling a buffer takes a loop.
  return ov_read(&state_->file, static_cast<char*>(destination), bytes, 0, 2, 1, &state_->section);
}

}  // namespace platform::sound
