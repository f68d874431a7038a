/*
 * A memory block is packed into, or unpacked from, a 12-byte header followed by raw deflate data.
 * Both directions size and allocate the output first, then run a local _CZip once over the whole
 * input with Z_FINISH, so there is no loop over chunks. The stream wrapper remembers its mode,
 * which decides whether deflate or inflate runs and which zlib call ends the stream. On failure
 * the output block is freed and null returned, after a log line.
 */
#include "vlib/files/zf_container.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/fs/file.h"
#include "vlib/log.h"

namespace {

// Assembling from single bytes gives the same value on any machine and needs no alignment: 10 02
// 00 00 reads as 0x210, or 528.
uint32_t ZfU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// The mode changes only on Z_OK, so reset() never ends a stream that zlib did not set up. The
// negative window bits select raw deflate and must match those in begin_decompress.
int _CZip::begin_compress(int level) {
  reset();
  stream_ = z_stream{};
  const int result = deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (result == Z_OK) mode_ = Mode::compress;
  return result;
}

int _CZip::begin_decompress() {
  reset();
  stream_ = z_stream{};
  const int result = inflateInit2(&stream_, -15);
  if (result == Z_OK) mode_ = Mode::decompress;
  return result;
}

// Going back to idle makes a second call harmless, which matters because the destructor and both
// begin functions call this. The byte total is cleared too, so read it before.
void _CZip::reset() {
  if (mode_ == Mode::compress) deflateEnd(&stream_);
  if (mode_ == Mode::decompress) inflateEnd(&stream_);
  mode_ = Mode::idle;
  last_flush_mode_ = Z_NO_FLUSH;
  total_produced_ = 0;
}

// Only the pointer is stored: the data must stay alive and unchanged until flush() has consumed
// it. The cast is there for zlib's non-const field.
void _CZip::set_input(const void* data, uint32_t size) {
  stream_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  stream_.avail_in = size;
}

int _CZip::flush(void* out, uint32_t out_size, int flush_mode, uint32_t* produced) {
  if (produced) *produced = 0;
  if (mode_ == Mode::idle) return Z_STREAM_ERROR;
  stream_.next_out = static_cast<Bytef*>(out);
  stream_.avail_out = out_size;
  last_flush_mode_ = flush_mode;
  const int result =
      mode_ == Mode::compress ? deflate(&stream_, flush_mode) : inflate(&stream_, flush_mode);
  // zlib counts avail_out down as it writes: 100 bytes offered and 30 left means 70 made. This is
  // reported for failing calls too.
  const uint32_t made = out_size - stream_.avail_out;
  total_produced_ += made;
  if (produced) *produced = made;
  return result;
}

const char* ZlibResultName(int result) {
  switch (result) {
    case Z_OK: return "Ok";
    case Z_STREAM_END: return "Stream end";
    case Z_NEED_DICT: return "Need dict";
    case Z_ERRNO: return "Errno";
    case Z_STREAM_ERROR: return "Stream error";
    case Z_DATA_ERROR: return "Data error";
    case Z_MEM_ERROR: return "Mem error";
    case Z_BUF_ERROR: return "Buf error";
    case Z_VERSION_ERROR: return "Version error";
    default: return result < 0 ? "Unknown error" : "Unknown ok";
  }
}

uint64_t MaxInflatedSize(uint64_t packed_size) {
  // The test keeps the product below from wrapping round to a small limit. For 10 packed bytes the
  // limit is 10 * 1032 + 1024 = 11344.
  if (packed_size > (UINT64_MAX - 1024) / 1032) return UINT64_MAX;
  return packed_size * 1032 + 1024;
}

void* ByteToZip(const void* data, size_t size, int level, uint32_t* block_size_out) {
  if (block_size_out) *block_size_out = 0;
  // The raw size is a 32-bit field; larger input cannot be described.
  if (size > UINT32_MAX - kZipHeaderSize || (!data && size != 0)) {
    LogPrintf("ByteToZip:size: error. %zu", size);
    return nullptr;
  }
  // deflateBound covers zlib's worst case, which the 0.1 % margin alone does not for tiny input.
  uint64_t capacity = static_cast<uint64_t>((static_cast<double>(size) + 12.0) * 1.001);
  // Without a stream deflateBound gives a bound that holds for any level, so the single Z_FINISH
  // call below has room to reach the stream's end.
  capacity = std::max<uint64_t>(capacity, deflateBound(nullptr, static_cast<uLong>(size)));
  if (capacity > UINT32_MAX - kZipHeaderSize) {
    LogPrintf("ByteToZip:size: error. %zu", size);
    return nullptr;
  }
  auto* block = static_cast<uint8_t*>(std::malloc(capacity + kZipHeaderSize));
  if (!block) {
    LogPrintf("ByteToZip:LocalAlloc: error. %lu",
              static_cast<unsigned long>(platform::fs::kErrorNotEnoughMemory));
    return nullptr;
  }
  // 0x465A goes out low byte first, as 5A 46, which are the letters Z and F.
  PutU16(block, kZipMagic);
  PutU16(block + 2, kZipVersion);
  PutU32(block + 4, static_cast<uint32_t>(size));

  _CZip zip;
  int result = zip.begin_compress(level);
  uint32_t packed = 0;
  if (result == Z_OK) {
    zip.set_input(data, static_cast<uint32_t>(size));
    result = zip.flush(block + kZipHeaderSize, static_cast<uint32_t>(capacity), Z_FINISH, &packed);
  }
  // Anything short of the stream's end would leave a truncated container behind.
  if (result != Z_STREAM_END) {
    std::free(block);
    LogPrintf("ByteToZip:_CZip::flush: error. %s(%d)", ZlibResultName(result), result);
    return nullptr;
  }
  // The packed size is known only now, so this field is filled last. With 20 packed bytes the
  // block size is 32; the allocation is usually larger, so callers must go by the reported size.
  PutU32(block + 8, packed);
  if (block_size_out) *block_size_out = packed + static_cast<uint32_t>(kZipHeaderSize);
  return block;
}

void* ZipToByte(const void* block, size_t block_size, uint32_t* raw_size_out) {
  if (raw_size_out) *raw_size_out = 0;
  const auto* bytes = static_cast<const uint8_t*>(block);
  // This also protects the subtraction below, which would wrap for a block shorter than the
  // header.
  if (!bytes || block_size < kZipHeaderSize) {
    LogPrintf("ZipToByte:header: error. block of %zu bytes", bytes ? block_size : 0);
    return nullptr;
  }
  const uint32_t raw_size = ZfU32(bytes + 4);
  const uint32_t packed_size = ZfU32(bytes + 8);
  // Both sizes come from the block, so they are bounded before anything is allocated or read.
  // Extra bytes after the packed data are accepted.
  if (packed_size > block_size - kZipHeaderSize || raw_size > MaxInflatedSize(packed_size)) {
    LogPrintf("ZipToByte:header: error. raw %u packed %u block %zu", raw_size, packed_size,
              block_size);
    return nullptr;
  }
  // malloc(0) may return null, which would look like a lack of memory; one byte keeps an empty
  // block a success.
  auto* raw = static_cast<uint8_t*>(std::malloc(raw_size ? raw_size : 1));
  if (!raw) {
    LogPrintf("ZipToByte:LocalAlloc: error. %lu",
              static_cast<unsigned long>(platform::fs::kErrorNotEnoughMemory));
    return nullptr;
  }
  _CZip zip;
  int result = zip.begin_decompress();
  uint32_t produced = 0;
  if (result == Z_OK) {
    zip.set_input(bytes + kZipHeaderSize, packed_size);
    result = zip.flush(raw, raw_size, Z_FINISH, &produced);
  }
  // A raw size too small for the data ends in Z_BUF_ERROR and fails here. One that is too large
  // passes, and the caller gets the count actually produced.
  if (result < 0) {
    std::free(raw);
    LogPrintf("ZipToByte:_CZip::flush: error. %s(%d)", ZlibResultName(result), result);
    return nullptr;
  }
  if (raw_size_out) *raw_size_out = produced;
  return raw;
}
