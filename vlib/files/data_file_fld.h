#pragma once
// FLD record files: a small header and an array of fixed-size records used in place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velkor::fld_detail {

struct local_block_free {
  void operator()(void* block) const { std::free(block); }
};
// A block handed out by LoadWholeFile, released with the matching free call.
using local_block_t = std::unique_ptr<void, local_block_free>;

// A loaded table file: the block (owned), its first record and the end of its records; both
// record pointers are null when the file gave no records.
struct table_image_t {
  local_block_t block;
  std::byte* first = nullptr;
  std::byte* end = nullptr;
};

struct header_check_t {
  std::byte* records = nullptr;  // null: no usable records
  int64_t count = 0;
};

// Checks the header of the file bytes [first, end) for records of record_size bytes and logs
// every finding under the table's name. The result never reaches past end.
header_check_t check_header(std::byte* first, std::byte* end, const char* name,
                            uint32_t record_size);

// Loads data\<name>.dat whole and finds its records (with_header false: the whole file is
// records). Logs file problems and never throws for them.
table_image_t load_table(const char* name, bool with_header, uint32_t record_size);

// The record range of a block already in memory; what load_table does after loading.
table_image_t image_from_block(local_block_t block, uint32_t size, const char* name,
                               bool with_header, uint32_t record_size);

}  // namespace velkor::fld_detail
