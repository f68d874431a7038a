#pragma once
// Raw deflate streams (no zlib or gzip wrapper) and the "ZF" container that wraps one memory
// block: the save routines write it, the scripts and menus read it back.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

// A zlib stream in one of two modes. Compression uses method Z_DEFLATED, window bits -15,
// memory level 8 and the default strategy; decompression uses window bits -15.
class _CZip {
 public:
  enum class Mode { idle, compress, decompress };

  _CZip() = default;
  ~_CZip() { reset(); }
  _CZip(const _CZip&) = delete;
  _CZip& operator=(const _CZip&) = delete;

  // Each returns zlib's result; the previous stream is ended first.
  int begin_compress(int level);  // -1 = zlib's default level
  int begin_decompress();
  // Ends the stream of the current mode; the wrapper is idle again.
  void reset();

  // The next bytes the stream consumes (at most 4 GiB - 1 per call).
  void set_input(const void* data, uint32_t size);
  uint32_t input_left() const { return stream_.avail_in; }

  // Runs deflate or inflate into `out` with `flush_mode` (Z_NO_FLUSH, Z_FINISH, ...).
  // `produced` receives the bytes written to `out`. Returns zlib's result.
  int flush(void* out, uint32_t out_size, int flush_mode, uint32_t* produced);

  Mode mode() const { return mode_; }
  int last_flush_mode() const { return last_flush_mode_; }
  uint64_t total_produced() const { return total_produced_; }

 private:
  Mode mode_ = Mode::idle;
  z_stream stream_{};
  int last_flush_mode_ = Z_NO_FLUSH;
  uint64_t total_produced_ = 0;
};

// The name of a zlib result for messages ("Ok", "Data error", "Unknown error", ...).
const char* ZlibResultName(int result);

// The most bytes a raw deflate stream of `packed_size` bytes can inflate to (deflate's best
// ratio is 1032:1); a header that claims more is lying.
uint64_t MaxInflatedSize(uint64_t packed_size);

// ZF container, all integers little-endian:
//   0  2 bytes  magic "ZF"
//   2  u16      version, 1
//   4  u32      raw size
//   8  u32      packed size
//   12 ...      packed size bytes of raw deflate
inline constexpr size_t kZipHeaderSize = 12;
inline constexpr uint16_t kZipMagic = 0x465A;
inline constexpr uint16_t kZipVersion = 1;

// Compresses `size` bytes into a new ZF block (std::malloc'ed; release with std::free).
// `block_size_out` receives the whole block's size (12 + packed size). Null on failure.
void* ByteToZip(const void* data, size_t size, int level, uint32_t* block_size_out);

// Inflates the ZF block of `block_size` bytes into a new block (std::malloc'ed, release with
// std::free) and stores its size in `raw_size_out` (may be null). The magic and the version are
// not examined; the header's sizes are checked against `block_size`. Null on failure.
void* ZipToByte(const void* block, size_t block_size, uint32_t* raw_size_out);
