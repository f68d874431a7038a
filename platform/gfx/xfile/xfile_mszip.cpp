// MSZIP blocks: each a raw deflate stream whose back references may reach into the previous
// block's output, so each block is inflated with up to 32 KiB of that output as its dictionary.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

uint16_t MszipU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One inflate state serves every block of a file: a block starts from a reset state whose
// dictionary is the output so far.
class MszipInflater {
 public:
  MszipInflater() { ready_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~MszipInflater() {
    if (ready_) inflateEnd(&z_);
  }
  MszipInflater(const MszipInflater&) = delete;
  MszipInflater& operator=(const MszipInflater&) = delete;

  bool Block(std::span<const uint8_t> stream, size_t inflatedSize, std::vector<uint8_t>& out, std::string& error) {
    if (!ready_ || inflateReset(&z_) != Z_OK) return XFail(error, "inflate cannot start");
    constexpr size_t kWindow = 32768;
    const size_t history = out.size() < kWindow ? out.size() : kWindow;
    if (history > 0 && inflateSetDictionary(&z_, out.data() + out.size() - history, static_cast<uInt>(history)) != Z_OK)
      return XFail(error, "inflate refuses a history of %zu bytes", history);
    const size_t start = out.size();
    out.resize(start + inflatedSize);
    z_.next_in = const_cast<Bytef*>(stream.data());
    z_.avail_in = static_cast<uInt>(stream.size());
    z_.next_out = out.data() + start;
    z_.avail_out = static_cast<uInt>(inflatedSize);
    const int result = inflate(&z_, Z_FINISH);
    const size_t produced = inflatedSize - z_.avail_out;
    if (result != Z_STREAM_END || produced != inflatedSize)
      return XFail(error, "compressed block at output %zu inflates to %zu bytes, not %zu", start, produced,
                   inflatedSize);
    return true;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
};

}  // namespace

bool InflateMszip(std::span<const uint8_t> packed, size_t headerBytes, std::vector<uint8_t>& body,
                  std::string& error) {
  if (packed.size() < 4) return XFail(error, "compressed file of %zu bytes has no size", packed.size());
  const uint32_t total = static_cast<uint32_t>(packed[0] | packed[1] << 8 | packed[2] << 16) |
                         static_cast<uint32_t>(packed[3]) << 24;
  if (total < headerBytes) return XFail(error, "inflated size %u is smaller than the header", total);
  const size_t wanted = total - headerBytes;
  // The blocks' own sizes, added up before any is inflated, so the body is allocated once.
  size_t declared = 0;
  for (size_t at = 4; packed.size() - at >= 4 && declared < wanted;) {
    const size_t storedSize = MszipU16(&packed[at + 2]);
    declared += MszipU16(&packed[at]);
    if (storedSize > packed.size() - at - 4) break;
    at += 4 + storedSize;
  }
  body.reserve(std::min(declared, wanted));
  MszipInflater inflater;
  size_t at = 4;
  while (body.size() < wanted) {
    if (packed.size() - at < 4) return XFail(error, "compressed block header at %zu is past the end", at);
    const size_t inflatedSize = MszipU16(&packed[at]);
    const size_t storedSize = MszipU16(&packed[at + 2]);
    at += 4;
    if (storedSize < 2 || storedSize > packed.size() - at)
      return XFail(error, "compressed block length %zu at %zu is past the end (%zu bytes)", storedSize, at,
                   packed.size());
    if (inflatedSize == 0 || inflatedSize > wanted - body.size())
      return XFail(error, "compressed block inflates to %zu bytes, beyond the file size %u", inflatedSize, total);
    if (packed[at] != 'C' || packed[at + 1] != 'K') return XFail(error, "compressed block at %zu has no CK mark", at);
    if (!inflater.Block(packed.subspan(at + 2, storedSize - 2), inflatedSize, body, error)) return false;
    at += storedSize;
  }
  return true;
}

}  // namespace platform::xfile
