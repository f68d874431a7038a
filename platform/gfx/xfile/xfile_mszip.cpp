// MSZIP blocks: each a raw deflate stream whose back references may reach into the previous
// block's output, so each block is inflated with up to 32 KiB of that output as its dictionary.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/xfile/xfile_tokens.h"

namespace platform::xfile {
namespace {

uint16_t MszipU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool InflateMszipBlock(std::span<const uint8_t> stream, size_t inflatedSize, std::vector<uint8_t>& out,
                       std::string& error) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return XFail(error, "inflate cannot start");
  constexpr size_t kWindow = 32768;
  const size_t history = out.size() < kWindow ? out.size() : kWindow;
  if (history > 0 && inflateSetDictionary(&z, out.data() + out.size() - history, static_cast<uInt>(history)) != Z_OK) {
    inflateEnd(&z);
    return XFail(error, "inflate refuses a history of %zu bytes", history);
  }
  const size_t start = out.size();
  out.resize(start + inflatedSize);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data() + start;
  z.avail_out = static_cast<uInt>(inflatedSize);
  const int result = inflate(&z, Z_FINISH);
  const size_t produced = inflatedSize - z.avail_out;
  inflateEnd(&z);
  if (result != Z_STREAM_END || produced != inflatedSize)
    return XFail(error, "compressed block at output %zu inflates to %zu bytes, not %zu", start, produced,
                 inflatedSize);
  return true;
}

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
    if (!InflateMszipBlock(packed.subspan(at + 2, storedSize - 2), inflatedSize, body, error)) return false;
    at += storedSize;
  }
  return true;
}

}  // namespace platform::xfile
