#pragma once
// Ogg Vorbis decoded from memory through vorbisfile, with read, seek, close and tell callbacks
// over a memory source, as 16-bit signed little-endian samples.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::sound {

// vorbisfile's result codes that an open can give.
inline constexpr int kVorbisErrorRead = -128;        // OV_EREAD
inline constexpr int kVorbisErrorFault = -129;       // OV_EFAULT
inline constexpr int kVorbisErrorInvalid = -131;     // OV_EINVAL
inline constexpr int kVorbisErrorNotVorbis = -132;   // OV_ENOTVORBIS
inline constexpr int kVorbisErrorBadHeader = -133;   // OV_EBADHEADER
inline constexpr int kVorbisErrorVersion = -134;     // OV_EVERSION

// The memory source the callbacks read: the data, its size and the read position.
struct VorbisMemorySource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
};

// The callbacks themselves (exposed for tests). `source` may be null.
size_t VorbisMemoryRead(void* destination, size_t element_size, size_t count, void* source);
// whence 0 from the start, 1 from the position, 2 from the end, anything else the start of
// the data; a negative result fails with -1, else the position becomes min(result, size).
int VorbisMemorySeek(void* source, int64_t offset, int whence);
int VorbisMemoryClose(void* source);
long VorbisMemoryTell(void* source);

class VorbisDecoder {
 public:
  VorbisDecoder();
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // 0, or the vorbisfile code of the failure. `data` must outlive the decoder.
  int open(const uint8_t* data, size_t size);
  int channels() const;
  long rate() const;
  // Samples per channel of the whole stream; negative when unknown.
  int64_t pcm_total();
  // Up to `bytes` bytes of interleaved 16-bit samples; 0 at the end, negative on a decode error.
  long read(void* destination, int bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::sound
