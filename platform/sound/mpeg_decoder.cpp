/*
 * Feeds a whole MPEG stream from memory to libmpg123 and reads it back in chunks of 16-bit samples
 * until the data ends, the limit is reached, the format changes or decoding fails. Samples decoded
 * before such a stop are kept and count as success, except when memory runs out. The output
 * formats are set before the feed is opened, and the handle's deleter frees it on each return
 * path.
 */
#include "platform/sound/mpeg_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

namespace platform::sound {
namespace {

constexpr size_t kMaxBytes = 0x7FFFFFFF;
constexpr size_t kChunkBytes = 0x10000;

struct HandleCloser {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

bool InitLibrary() {
  // The static runs mpg123_init once, even when threads race here, and later calls reuse its
  // outcome, a failure included.
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

MpegError ErrorOf(int code) { return code == MPG123_OUT_OF_MEM ? MpegError::OutOfMemory : MpegError::Library; }

}  // namespace

MpegError DecodeMpegAudio(const uint8_t* data, size_t size, uint32_t limit, std::vector<uint8_t>& pcm,
                          WaveFormat& format) {
  pcm.clear();
  if (!InitLibrary()) return MpegError::Library;
  int error = MPG123_OK;
  Handle handle(mpg123_new(nullptr, &error));
  if (!handle) return ErrorOf(error);
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  // Every rate the library knows, always as signed 16-bit samples.
  mpg123_format_none(handle.get());
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i) {
    mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  if ((error = mpg123_open_feed(handle.get())) != MPG123_OK) return ErrorOf(error);
  // Empty input is not fed; the read loop then finds no format and the result is NoAudio.
  if (size > 0 && (error = mpg123_feed(handle.get(), data, size)) != MPG123_OK) return ErrorOf(error);

  const size_t wanted = limit != 0 ? std::min<size_t>(limit, kMaxBytes) : kMaxBytes;
  bool have_format = false;
  long rate = 0;
  int channels = 0;
  int stalls = 0;  // reads that neither produced samples nor ended
  try {
    while (pcm.size() < wanted) {
      const size_t before = pcm.size();
      // The last chunk shrinks to what is left: with a limit of 100000, one full chunk of 65536
      // leaves room for 34464.
      const size_t room = std::min(kChunkBytes, wanted - before);
      pcm.resize(before + room);
      size_t done = 0;
      const int status = mpg123_read(handle.get(), pcm.data() + before, room, &done);
      // Cuts the chunk back to the bytes really written, so that pcm.size() stays the count of
      // decoded bytes.
      pcm.resize(before + done);
      if (status == MPG123_NEW_FORMAT) {
        long new_rate;
        int new_channels;
        int encoding;
        mpg123_getformat(handle.get(), &new_rate, &new_channels, &encoding);
        if (have_format && (new_rate != rate || new_channels != channels)) break;  // samples would not match
        have_format = true;
        rate = new_rate;
        channels = new_channels;
        continue;
      }
      if (status == MPG123_OK) {
        // Any read with samples resets the count; the 65th empty one in a row ends the loop, which
        // could otherwise spin forever.
        stalls = done == 0 ? stalls + 1 : 0;
        if (stalls > 64) break;
        continue;
      }
      if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
      if (status == MPG123_ERR && mpg123_errcode(handle.get()) == MPG123_OUT_OF_MEM) {
        pcm.clear();
        return MpegError::OutOfMemory;
      }
      break;  // a damaged stream ends where the damage begins
    }
  } catch (const std::bad_alloc&) {
    pcm.clear();
    return MpegError::OutOfMemory;
  }
  if (!have_format || channels < 1 || channels > 2 || pcm.empty()) {
    pcm.clear();
    return MpegError::NoAudio;
  }
  format = MakePcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
  return MpegError::None;
}

}  // namespace platform::sound
