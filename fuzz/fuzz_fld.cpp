// Feeds arbitrary bytes to the FLD header check and runs the tables' post-load steps and
// orders over whatever records it accepts; the block is exactly as long as the input, so any
// read past the records shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vlib/files/data_file_fld.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/log.h"

namespace {

using velkor::fld_detail::image_from_block;
using velkor::fld_detail::local_block_t;
using velkor::fld_detail::table_image_t;

local_block_t CopyInput(const uint8_t* data, size_t size) {
  local_block_t block(std::malloc(size == 0 ? 1 : size));
  if (block && size != 0) std::memcpy(block.get(), data, size);
  return block;
}

template <class Record, class Step>
void RunTable(const uint8_t* data, size_t size, bool with_header, Step step) {
  table_image_t image = image_from_block(CopyInput(data, size), static_cast<uint32_t>(size),
                                         "fuzz", with_header, sizeof(Record));
  if (!image.first) return;
  Record* first = reinterpret_cast<Record*>(image.first);
  Record* last = reinterpret_cast<Record*>(image.end);
  step(first, last);
  std::stable_sort(first, last, typename Record::fld_less());
}

}  // namespace

// The findings are formatted as usual but not written: the log would slow every run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loggingEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  auto none = [](auto*, auto*) {};
  for (bool with_header : {true, false}) {
    RunTable<velkor::info::conditioninf_t>(data, size, with_header, none);
    RunTable<velkor::info::racenoinf_t>(data, size, with_header, none);
    RunTable<velkor::info::unitinf_t>(data, size, with_header, velkor::info::unitinf_t::recorde_order_t());
    RunTable<velkor::stratum::fieldinf_t>(data, size, with_header, velkor::stratum::fieldinf_t::presort_t());
    RunTable<velkor::sound::voiceinf_t>(data, size, with_header, none);
    RunTable<velkor::Interface::actorinf_t>(data, size, with_header, none);
    RunTable<velkor::Interface::singlyinf_t>(data, size, with_header, none);
    RunTable<velkor::Interface::effectinf_t>(data, size, with_header, none);
  }
  // Record sizes that no table uses, the zero size included.
  for (uint32_t record_size : {0u, 1u, 3u, 0xFFFFFFFFu}) {
    table_image_t image = image_from_block(CopyInput(data, size), static_cast<uint32_t>(size),
                                           "fuzz", true, record_size);
    uint8_t sum = 0;
    for (std::byte* at = image.first; at != image.end; ++at) sum ^= static_cast<uint8_t>(*at);
    (void)sum;
  }
  return 0;
}
