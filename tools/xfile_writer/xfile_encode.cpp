/*
 * Puts the 16-byte signature in front of the body in the chosen encoding. Compressed files pack
 * the binary body, while the signature itself stays uncompressed.
 */
#include <cstring>

#include "tools/xfile_writer/xfile_encoders.h"

namespace xfile_writer {

std::vector<uint8_t> EncodeXFile(const XTree& tree, XEncoding encoding) {
  const char* header = encoding == XEncoding::Text     ? "xof 0303txt 0032"
                       : encoding == XEncoding::Binary ? "xof 0303bin 0032"
                                                       : "xof 0303bzip0032";
  constexpr size_t kHeaderBytes = 16;
  std::vector<uint8_t> file(header, header + kHeaderBytes);
  const std::vector<uint8_t> body = encoding == XEncoding::Text ? EncodeXText(tree) : EncodeXBinary(tree);
  if (encoding == XEncoding::Compressed) {
    // The header length is passed on because the size stored ahead of the blocks covers the whole
    // unpacked file, signature included.
    const std::vector<uint8_t> packed = PackMszip(body, kHeaderBytes);
    file.insert(file.end(), packed.begin(), packed.end());
  } else {
    file.insert(file.end(), body.begin(), body.end());
  }
  return file;
}

}  // namespace xfile_writer
