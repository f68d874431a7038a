/*
 * Writes the reserves to their stored array and reads them back, checking the defaults, the
 * grouping of records by kind and the entries that decoding drops. Stored encodes a record, Parsed
 * keeps the bytes together with the node tree read from them, and Decoded builds a new record from
 * that tree. The last test leaves storage aside and follows the counters of the position memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/sections/reserves.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
using velkor::tree_array_writer_t;
using Bytes = std::vector<std::uint8_t>;

// The reserves' stored array, as the only element of a root array.
Bytes Stored(const data::reserves_t& reserves) {
  tree_array_writer_t root;
  reserves.write(root);
  return root.finish();
}

// Owns the bytes beside the tree, and reads the tree from the member because the argument has been
// moved from. The array accessor needs a root array whose first element is an array too.
struct Parsed {
  Bytes bytes;
  packed_node_t root;
  explicit Parsed(Bytes stored) : bytes(std::move(stored)) {
    const std::uint8_t* position = bytes.data();
    root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  }
  const packed_node_t::array_t& array() const { return *(*root.array())[0].array(); }
};

std::unique_ptr<data::reserves_t> Decoded(const Parsed& parsed) {
  std::unique_ptr<data::reserves_t> record = data::make_reserves();
  record->decode((*parsed.root.array())[0]);
  return record;
}

TEST(Reserves, FreshRecordRoundTripsThroughItsStoredArray) {
  const Parsed parsed(Stored(*data::make_reserves()));
  const packed_node_t::array_t& elements = parsed.array();
  ASSERT_EQ(elements.size(), 10u);
  // The fallback passed to each read differs from the expected value, so an element of the wrong
  // type cannot pass by accident.
  EXPECT_EQ(elements[0].as_int_or(0), INT32_MAX);
  // Empty containers are stored as null, not as empty arrays.
  EXPECT_TRUE(elements[1].type() == packed_null);
  EXPECT_FALSE(elements[2].as_bool_or(true));
  EXPECT_EQ(elements[3].as_int_or(1), 0);
  // The second value is stored unsigned, so its default of -1 appears as 4294967295 and must come
  // back as -1 below.
  EXPECT_EQ(elements[4].as_uint_or(0), 4294967295u);
  EXPECT_EQ(elements[5].as_int_or(0), -1);
  EXPECT_TRUE(elements[6].type() == packed_null);
  EXPECT_EQ(elements[7].as_int_or(1), 0);
  EXPECT_TRUE(elements[8].type() == packed_null);
  EXPECT_TRUE(elements[9].type() == packed_null);

  const std::unique_ptr<data::reserves_t> back = Decoded(parsed);
  EXPECT_EQ(back->first_value, INT32_MAX);
  EXPECT_EQ(back->second_value, -1);
  EXPECT_EQ(back->third_value, -1);
  EXPECT_TRUE(back->pairs.empty());
  EXPECT_TRUE(back->records.empty());
  EXPECT_EQ(Stored(*back), parsed.bytes);
}

TEST(Reserves, KindsAreWrittenOnlyWhenTheyChange) {
  data::reserves_t record;
  // Builds a record from packed fields, as decoding would, and files it under its kind. The packed
  // bytes are gone when this returns, so the record must hold its own values.
  const auto add = [&](const std::vector<int32_t>& fields, int kind) {
    tree_array_writer_t writer;
    for (int32_t field : fields) writer.write_int(field);
    const Parsed parsed(writer.finish());
    const packed_node_t* cursor = parsed.root.array()->data();
    const packed_node_t* end = cursor + parsed.root.array()->size();
    if (kind == 1) record.records.emplace(1, std::make_unique<data::reserve_t<1>>(cursor, end));
    if (kind == 2) record.records.emplace(2, std::make_unique<data::reserve_t<2>>(cursor, end));
    if (kind == 3) record.records.emplace(3, std::make_unique<data::reserve_t<3>>(cursor, end));
  };
  add({11, 100, 3}, 1);
  add({12, 101, 5}, 1);
  add({13, 102, 7}, 3);
  const Parsed three(Stored(record));
  const packed_node_t::array_t& list = *three.array()[9].array();
  // Two records of kind 1 share one number: 1, array, array, 3, array makes five elements.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].as_int_or(0), 1);
  EXPECT_TRUE(list[1].is_array());
  EXPECT_TRUE(list[2].is_array());
  EXPECT_EQ(list[3].as_int_or(0), 3);
  ASSERT_EQ(list[4].array()->size(), 5u) << "variant 3 writes both further values";
  EXPECT_EQ((*list[4].array())[3].as_int_or(0), -1);

  // Added last but written before kind 3, because the container is ordered by kind.
  add({14, 103, 9, 42}, 2);
  const Parsed four(Stored(record));
  EXPECT_EQ(four.array()[9].array()->size(), 7u) << "kind 2 before its array";
  const std::unique_ptr<data::reserves_t> back = Decoded(four);
  ASSERT_EQ(back->records.size(), 4u);
  const auto kind2 = back->records.find(2);
  ASSERT_NE(kind2, back->records.end());
  // The cast is valid only because key 2 holds records of variant 2.
  EXPECT_EQ(static_cast<const data::reserve_t<2>&>(*kind2->second).value, 42);
  EXPECT_EQ(back->records.find(3)->second->unit, 13);

  data::reserve_t<0>& first = *back->records.find(1)->second;
  first.remap_ids({{99, 5}});
  EXPECT_EQ(first.unit, 11) << "a unit the map lacks stays";
  first.remap_ids({{11, 5}});
  EXPECT_EQ(first.unit, 5);
}

TEST(Reserves, DecodingDropsEmptyPairsQueueEndsAndRecordsWithoutAKind) {
  tree_array_writer_t root;
  {
    tree_array_writer_t stored = tree_array_writer_t::open_nested(root);
    stored.write_int(3);
    {
      tree_array_writer_t pairs = tree_array_writer_t::open_nested(stored);
      pairs.write_uint(2);
      // The first pair goes because its first number is 0, the second because its second has all
      // bits set; only 8 and 9 remain.
      for (const auto& [first, second] : std::vector<std::pair<int32_t, uint32_t>>{{0, 5}, {7, 0xffffffffu}, {8, 9}}) {
        pairs.write_int(first);
        pairs.write_uint(second);
      }
    }
    stored.write_bool(true);
    stored.write_int(4);
    stored.write_uint(6);
    stored.write_int(5);
    {
      tree_array_writer_t queue = tree_array_writer_t::open_nested(stored);
      // The all-bits-set id is left out and the ids around it keep their order.
      for (uint32_t id : {21u, 0xffffffffu, 22u}) queue.write_uint(id);
    }
    stored.write_int(8);
    {
      tree_array_writer_t map = tree_array_writer_t::open_nested(stored);
      tree_array_writer_t entry = tree_array_writer_t::open_nested(map);
      // The entry stops after two numbers, so the second half of the decoded pair becomes 0.
      entry.write_int(30);
      entry.write_uint(31);
    }
    {
      tree_array_writer_t records = tree_array_writer_t::open_nested(stored);
      tree_array_writer_t::open_nested(records).write_int(1);  // no kind yet
      records.write_int(9);                                     // no such variant
      tree_array_writer_t::open_nested(records).write_int(2);
      records.write_int(3);
      tree_array_writer_t::open_nested(records).write_int(4);
    }
  }
  const Parsed parsed(root.finish());
  const std::unique_ptr<data::reserves_t> record = Decoded(parsed);
  EXPECT_EQ(record->first_value, 3);
  EXPECT_EQ(record->pairs, (std::vector<std::pair<int32_t, int32_t>>{{8, 9}}));
  EXPECT_TRUE(record->flag);
  EXPECT_EQ(record->fourth_value, 4);
  EXPECT_EQ(record->second_value, 6);
  EXPECT_EQ(record->third_value, 5);
  EXPECT_EQ(record->id_queue, (std::deque<int32_t>{21, 22}));
  EXPECT_EQ(record->fifth_value, 8);
  EXPECT_EQ(record->pair_map.at(30), std::make_pair(31, 0));
  // Of the three arrays only the one after kind 3 survives. It holds just the unit, so id and
  // value keep their defaults of 0 and -1.
  ASSERT_EQ(record->records.size(), 1u);
  const data::reserve_t<3>& only = static_cast<const data::reserve_t<3>&>(*record->records.find(3)->second);
  EXPECT_EQ(only.unit, 4);
  EXPECT_EQ(only.id, 0);
  EXPECT_EQ(only.value, -1);
}

TEST(Reserves, ThePositionMemoryCountsEachRememberAndEachClear) {
  std::unique_ptr<data::reserves_t> record = data::make_reserves();
  // Starts at the top of the range to force the wrap, which must be done deliberately because
  // signed overflow is undefined in C++.
  record->fourth_value = INT32_MAX;
  record->remember_position(17, 3);
  EXPECT_TRUE(record->flag);
  EXPECT_EQ(record->second_value, 17);
  EXPECT_EQ(record->third_value, 3);
  EXPECT_EQ(record->fourth_value, INT32_MIN) << "the counter wraps";
  EXPECT_EQ(record->fifth_value, 0) << "remembering moves the first counter only";
  // Gives the clearing something to remove. Clearing moves both counters, unlike remembering.
  record->pair_map[0x21000001] = {5, 2};
  record->clear_position_memory();
  EXPECT_FALSE(record->flag);
  EXPECT_TRUE(record->pair_map.empty());
  EXPECT_EQ(record->fourth_value, INT32_MIN + 1);
  EXPECT_EQ(record->fifth_value, 1);
  EXPECT_EQ(record->second_value, 17) << "the cell stays; the flag says it is not set";
}

}  // namespace
