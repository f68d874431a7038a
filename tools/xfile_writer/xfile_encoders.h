#pragma once
// The bodies of the three encodings, without the 16-byte file header.
#include <cstdint>
#include <vector>

#include "tools/xfile_writer/xfile_tree.h"

namespace xfile_writer {

std::vector<uint8_t> EncodeXText(const XTree& tree);
std::vector<uint8_t> EncodeXBinary(const XTree& tree);
// MSZIP blocks of at most 32 KiB each, after the size of the whole inflated file.
std::vector<uint8_t> PackMszip(const std::vector<uint8_t>& body, size_t headerBytes);

}  // namespace xfile_writer
