// A tree read after another one has gone takes the blocks the first one left: reading the same
// data again allocates fewer times, the difference being the arena's blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/counting/allocation_counter.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

std::vector<std::uint8_t> Records(std::uint32_t count) {
  velkor::tree_array_writer_t root(false);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto record = velkor::tree_object_writer_t::open_nested(root);
    record.put_string("id");
    record.write_uint(i);
    record.put_string("list");
    auto list = velkor::tree_array_writer_t::open_nested(record);
    for (std::uint32_t k = 0; k < 4; ++k) list.write_int(static_cast<std::int32_t>(i + k));
  }
  return root.finish();
}

long AllocationsOfARead(const std::vector<std::uint8_t>& bytes, std::size_t* records) {
  const test_support::AllocationCount count;
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  *records = root.array() != nullptr ? root.array()->size() : 0;
  return count.count();
}

TEST(PackedTreeMemory, ASecondReadReusesTheBlocksOfTheFirst) {
  const std::vector<std::uint8_t> bytes = Records(20000);  // a few MiB of containers
  std::size_t records = 0;
  packed_node_t::release_kept_blocks();  // whatever earlier reads left
  const long first = AllocationsOfARead(bytes, &records);
  EXPECT_EQ(records, 20000u);
  const long second = AllocationsOfARead(bytes, &records);
  EXPECT_EQ(records, 20000u);
  EXPECT_GE(first - second, 20) << "first read " << first << " allocations, second " << second;
}

}  // namespace
