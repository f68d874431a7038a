/*
 * Gives each key code one of three verdicts by binary search in two sorted tables. The
 * capture-ending table is asked first, so 0xf4, which stands in both, yields -1 and not 0.
 */
#include "data/keys/bindable_keys.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velkor::data {

namespace {

// Searched as written, so new codes must keep ascending order.
constexpr std::array<unsigned, 2> kCaptureEndingKeys = {0x00, 0xf4};

// Sorted once; duplicates kept as listed.
const std::vector<unsigned>& unbindable_key_list() {
  static const std::vector<unsigned> keys = [] {
    std::vector<unsigned> list = {0x1b, 0x14, 0x2c, 0x91, 0x13, 0x90, 0x5d, 0x12, 0xa4, 0xa5, 0x5b,
                                  0x5c, 0x15, 0x15, 0x16, 0x17, 0x18, 0x19, 0x19, 0x1a, 0x1e, 0x1f};
    for (unsigned key = 0x70; key <= 0x7e; ++key) list.push_back(key);
    list.push_back(0x5f);
    for (unsigned key = 0xa6; key <= 0xb7; ++key) list.push_back(key);
    for (unsigned key : {0x01u, 0x02u, 0x04u, 0x05u, 0x06u, 0xe5u, 0xf3u, 0xf4u, 0xf0u, 0xf2u})
      list.push_back(key);
    // binary_search needs this order, because the codes above are listed out of sequence.
    std::sort(list.begin(), list.end());
    return list;
  }();
  return keys;
}

}  // namespace

int classify_bindable_key(unsigned virtual_key) {
  if (std::binary_search(kCaptureEndingKeys.begin(), kCaptureEndingKeys.end(), virtual_key)) return -1;
  if (std::binary_search(unbindable_key_list().begin(), unbindable_key_list().end(), virtual_key)) return 0;
  return 1;
}

// Gives 66 for 64 distinct codes, since 0x15 and 0x19 are listed twice.
unsigned unbindable_key_count() { return static_cast<unsigned>(unbindable_key_list().size()); }

}  // namespace velkor::data
