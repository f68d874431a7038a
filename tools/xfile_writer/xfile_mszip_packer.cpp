// Each block is deflated on its own, which MSZIP readers accept: a block may, but need not,
// refer back into the previous one.
#include <zlib.h>

#include "tools/xfile_writer/xfile_encoders.h"

namespace xfile_writer {

// A body of 40000 bytes with a 16-byte header stores the size 40016, then blocks of 32768 and 7232
// bytes. An empty body gives the size alone.
std::vector<uint8_t> PackMszip(const std::vector<uint8_t>& body, size_t headerBytes) {
  std::vector<uint8_t> out;
  auto put16 = [&out](size_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const size_t total = body.size() + headerBytes;
  put16(total & 0xFFFF);
  put16(total >> 16);
  constexpr size_t kBlockBytes = 32768;
  for (size_t at = 0; at < body.size(); at += kBlockBytes) {
    const size_t length = std::min(kBlockBytes, body.size() - at);
    // The buffer is sized for the worst case, so that a single deflate call with Z_FINISH can
    // complete the block.
    std::vector<uint8_t> packed(deflateBound(nullptr, length) + 16);
    z_stream z{};
    // Negative window bits give raw deflate data without the zlib header and checksum, as MSZIP
    // requires.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(body.data() + at);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    const size_t packedLength = z.total_out;
    deflateEnd(&z);
    put16(length);
    // The packed length includes the two signature bytes 'C' and 'K' that follow it.
    put16(packedLength + 2);
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
  }
  return out;
}

}  // namespace xfile_writer
