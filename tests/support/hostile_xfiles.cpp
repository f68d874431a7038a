/*
 * Joins strings for the text files and packs a binary body block by block for the compressed one.
 * That body is a short head, the zeros and a short tail, and at most one 32 KiB block of it is
 * held unpacked at a time. Multi-byte numbers go through two low-byte-first writers that append at
 * the end, so the order of the calls is the layout of the file.
 */
#include "tests/support/hostile_xfiles.h"

#include <zlib.h>

#include <algorithm>

namespace test_support {
namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// Each block a raw deflate stream of its own, which MSZIP allows.
void AppendMszipBlock(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(size)) + 16);
  z_stream z{};
  // Negative window bits give raw deflate, without the zlib header and checksum, which an MSZIP
  // block does not carry. The buffer's bound leaves room for one Z_FINISH call to end the stream.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  const size_t written = packed.size() - z.avail_out;
  deflateEnd(&z);
  PutU16(out, static_cast<uint32_t>(size));
  // The packed length counts the two bytes of "CK" as well.
  PutU16(out, static_cast<uint32_t>(written + 2));
  out.push_back('C');
  out.push_back('K');
  out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(written));
}

}  // namespace

std::string ReferenceCycleXFile() { return "xof 0303txt 0032Frame A { Frame B { {A} } }\n"; }

std::vector<uint8_t> CompressedZerosXFile(uint32_t zeros) {
  // Binary body: name "Mesh", '{', integer list, '}'.
  std::vector<uint8_t> head;
  PutU16(head, 1);
  PutU32(head, 4);
  head.insert(head.end(), {'M', 'e', 's', 'h'});
  PutU16(head, 10);
  PutU16(head, 6);
  PutU32(head, zeros);
  std::vector<uint8_t> tail;
  PutU16(tail, 11);
  const uint64_t bodySize = head.size() + uint64_t{zeros} * 4 + tail.size();

  const std::string header = "xof 0303bzip0032";
  std::vector<uint8_t> file(header.begin(), header.end());
  // The size covers the 16-byte header and the unpacked body, not its own four bytes: ten zeros
  // give 16 + 18 + 40 + 2 = 76.
  PutU32(file, static_cast<uint32_t>(bodySize + header.size()));
  constexpr size_t kBlock = 32768;
  std::vector<uint8_t> block;
  block.reserve(kBlock);
  uint64_t zeroBytesLeft = uint64_t{zeros} * 4;
  size_t headAt = 0, tailAt = 0;
  for (uint64_t done = 0; done < bodySize; done += block.size()) {
    block.clear();
    while (block.size() < kBlock && headAt < head.size()) block.push_back(head[headAt++]);
    // The tail waits until this reaches zero, and may be split over two blocks.
    const uint64_t zeroBytes = std::min<uint64_t>(kBlock - block.size(), zeroBytesLeft);
    block.insert(block.end(), static_cast<size_t>(zeroBytes), 0);
    zeroBytesLeft -= zeroBytes;
    while (block.size() < kBlock && zeroBytesLeft == 0 && tailAt < tail.size()) block.push_back(tail[tailAt++]);
    AppendMszipBlock(file, block.data(), block.size());
  }
  return file;
}

std::string ManyReferencesXFile(uint32_t references) {
  const std::string target = "f" + std::to_string(references);
  std::string text = "xof 0303txt 0032\n";
  text.reserve(references * 24 + 64);
  for (uint32_t i = 0; i < references; ++i) text += "Frame f" + std::to_string(i) + " {{" + target + "}}\n";
  return text + "Frame " + target + " {}\n";
}

}  // namespace test_support
