/*
 * Checks how a dungeon state gets its seeds from game variables 8 to 11, how it is written to and
 * read from a packed array, and how the smaller tables stored beside it are decoded. Most round
 * trips encode a state, parse the bytes into a Tree and decode them into a freshly built state, so
 * a field that is not stored shows its constructor's value. Decoding also moves the two generators
 * on by a number of steps taken from the process clock, so tests that compare generator states fix
 * the clock first with ClockAt.
 */
#include "data/sections/dungeon_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
using Bytes = std::vector<uint8_t>;

// A parsed tree with the bytes its scalars point into.
struct Tree {
  Bytes bytes;
  packed_node_t root;
};

Tree Parse(Bytes bytes) {
  // The bytes move into the tree before parsing, so the nodes point into the buffer the tree owns.
  // Moving a vector keeps its buffer, but a copied Tree would have nodes that point into the bytes
  // of the first one.
  Tree tree{std::move(bytes), {}};
  const uint8_t* position = tree.bytes.data();
  tree.root = packed_node_t::read(position, tree.bytes.data() + tree.bytes.size(), false);
  return tree;
}

// A process clock at `seconds` from its first reading.
class ClockAt {
 public:
  explicit ClockAt(double seconds) : scoped_(&source_) {
    platform::clock::ProcessClock().restart();
    // The first reading sets the zero point, so it has to come after the restart and before the
    // advance. Otherwise the advance would not count as elapsed time.
    GetElapsedTime();
    source_.advance(seconds);
  }
  ~ClockAt() { platform::clock::ProcessClock().restart(); }

 private:
  // Declared before scoped_, which takes its address, so the source is built first and destroyed
  // last.
  platform::clock::ManualSource source_;
  platform::clock::ScopedSource scoped_;
};

class DungeonStateTest : public game_tables::GameTablesTest {
 protected:
  // These four variables are what the default constructor of the state draws its seeds from, so
  // they must be set before a state is built.
  static void SetSeedVariables(int32_t a, int32_t b, int32_t c, int32_t d) {
    data::set_ivalue(8, a);
    data::set_ivalue(9, b);
    data::set_ivalue(10, c);
    data::set_ivalue(11, d);
  }
};

TEST_F(DungeonStateTest, EqualVariablesGiveEqualSeeds) {
  SetSeedVariables(1, 2, 3, 4);
  const data::dungeon_state_t first;
  const data::dungeon_state_t second;
  EXPECT_EQ(first.seeds, second.seeds);
  EXPECT_EQ(first.generator1.state(), second.generator1.state());
  EXPECT_NE(first.generator1.state(), first.generator2.state());
  // Changes one of the four inputs, from 2 to 5, and expects the change to reach every seed word
  // compared below.
  data::set_ivalue(9, 5);
  const data::dungeon_state_t changed;
  for (size_t n = 1; n < changed.seeds.size(); ++n) {
    // Words 4 and 5 belong to the two generators held as separate members, so those are compared
    // through their state instead.
    if (n != 4 && n != 5) {
      EXPECT_NE(changed.seeds[n], first.seeds[n]) << n;
    }
  }
  EXPECT_NE(changed.generator1.state(), first.generator1.state());

  // A xorshift generator with state zero stays at zero for good, so even all-zero variables have
  // to give non-zero words.
  SetSeedVariables(0, 0, 0, 0);
  const data::dungeon_state_t zero;
  for (size_t n = 1; n < zero.seeds.size(); ++n) {
    if (n != 4 && n != 5) {
      EXPECT_NE(zero.seeds[n], 0u) << n;
    }
  }
  EXPECT_NE(zero.generator1.state(), 0u);
  EXPECT_TRUE(zero.flag_a);
  EXPECT_EQ(zero.point_x, INT32_MIN);
  EXPECT_EQ(zero.format_word, 4);
}

TEST_F(DungeonStateTest, StoredFormRoundTrips) {
  const ClockAt clock(0.0);
  SetSeedVariables(7, 8, 9, 10);
  data::dungeon_state_t state;
  state.header = 3;
  // Above the signed 32-bit maximum, so a trip through a signed integer without conversion back
  // would show.
  state.counter_b = 0xFFFFFFF0u;
  state.point_x = -5;
  state.music_number = 12;
  state.real_value = 2.5;
  state.floor_word = 99;
  // This flag and the two spare fields are set away from their defaults to show that they are not
  // stored: the loaded state has true, 0 and false again.
  state.flag_b = false;
  state.spare_word = 4;
  state.spare_flag = true;
  // The pair reads back as one number with the flag in bit 8 and the count below it: {2, true} is
  // 0x0102 and {1, false} is 0x0001. An id that is not in the table gives 0.
  state.known_kinds_for_write()[0x08000001] = {2, true};
  state.known_kinds_for_write()[0x06000001] = {1, false};
  state.kept_valet = std::make_unique<data::kept_valet_t>();
  state.kept_valet->race = 20;
  state.kept_valet->direction = 3;
  const Tree tree = Parse(state.encode());
  const packed_node_t& root = tree.root;
  ASSERT_EQ(root.array()->size(), 52u);
  EXPECT_EQ((*root.array())[29].type(), packed_null) << "an empty triple table is a null";
  EXPECT_EQ((*root.array())[44].as_uint_or(0), data::dungeon_state_t::kMarker);

  // Other variables before the second state is built, so equal seeds afterwards can come only from
  // decoding.
  SetSeedVariables(1, 1, 1, 1);
  data::dungeon_state_t loaded;
  loaded.decode(root);
  EXPECT_EQ(loaded.seeds, state.seeds);
  EXPECT_EQ(loaded.generator1.state(), state.generator1.state()) << "the clock reads 0: no steps";
  EXPECT_EQ(loaded.header, 3u);
  EXPECT_EQ(loaded.counter_b, 0xFFFFFFF0u);
  EXPECT_EQ(loaded.point_x, -5);
  EXPECT_EQ(loaded.music_number, 12);
  EXPECT_EQ(loaded.real_value, 2.5);
  EXPECT_EQ(loaded.floor_word, 99u);
  EXPECT_TRUE(loaded.triples.empty());
  EXPECT_TRUE(loaded.flag_b) << "not stored";
  EXPECT_EQ(loaded.spare_word, 0);
  EXPECT_FALSE(loaded.spare_flag);
  ASSERT_NE(loaded.kept_valet, nullptr);
  EXPECT_EQ(loaded.kept_valet->race, 20);
  EXPECT_EQ(loaded.kept_valet->direction, 3);
  EXPECT_EQ(loaded.known_kind_value(0x08000001), 0x0102);
  EXPECT_EQ(loaded.known_kind_value(0x06000001), 0x0001);
  EXPECT_EQ(loaded.known_kind_value(0), 0);
}

TEST_F(DungeonStateTest, ASliceCutAfterElement20KeepsTheRestAndAdvancesTheGenerators) {
  SetSeedVariables(4, 3, 2, 1);
  // Built from the same variables as the state decoded below, so it supplies the values expected
  // wherever the slice has no element.
  const data::dungeon_state_t reset;
  velkor::tree_array_writer_t writer;
  writer.write_uint(5);
  writer.put_binary(nullptr, nullptr);
  // Each value tells its position: element 2 is 1002, which lands in seeds[1], and elements 4 and
  // 5 start the two generators as 1004 and 1005.
  for (uint32_t element = 2; element <= 13; ++element) writer.write_uint(1000 + element);
  writer.write_bool(false);
  for (uint32_t element = 15; element <= 18; ++element) writer.write_uint(1000 + element);
  writer.write_int(-19);
  writer.write_uint(20);
  const Bytes bytes = writer.finish();

  const ClockAt clock(2.5);  // 25 tenths: 25 mod 7 = 4 and 25 mod 13 = 12 steps
  data::dungeon_state_t state;
  const Tree tree = Parse(bytes);
  state.decode(tree.root);
  xorshift32_t expected1(1004);
  // The two generators step by different moduli, so the same elapsed time moves them by different
  // amounts.
  xorshift32_t expected2(1005);
  expected1.discard(4);
  expected2.discard(12);
  EXPECT_EQ(state.generator1.state(), expected1.state());
  EXPECT_EQ(state.generator2.state(), expected2.state());
  EXPECT_EQ(state.header, 5u);
  EXPECT_EQ(state.seeds[1], 1002u);
  EXPECT_EQ(state.seeds[3], 1007u) << "element 7 is seed C";
  EXPECT_FALSE(state.flag_a);
  EXPECT_EQ(state.counter_a, -19);
  EXPECT_EQ(state.counter_b, 20u);
  // The array ends at element 20, so these later words must still be the ones the constructor
  // made.
  EXPECT_EQ(state.seeds[18], reset.seeds[18]);
  EXPECT_EQ(state.seeds[29], reset.seeds[29]);
  EXPECT_EQ(state.format_word, 4);
}

TEST_F(DungeonStateTest, TriplesDropIdZeroAndKeepMissingValues) {
  const ClockAt clock(0.0);
  data::dungeon_state_t state;
  // The -1 stands for a missing value and must not cost the entry its place: ids 5 and 9 make up
  // the expected size of 2.
  state.triples[5] = {1, -1};
  state.triples[0] = {2, 2};
  state.triples[9] = {3, 4};
  const Tree tree = Parse(state.encode());
  data::dungeon_state_t loaded;
  loaded.decode(tree.root);
  EXPECT_EQ(loaded.triples.size(), 2u);
  EXPECT_EQ(loaded.triples.at(9), (std::pair<uint32_t, int32_t>{3, 4}));
  EXPECT_FALSE(loaded.triples.count(0));
}

TEST_F(DungeonStateTest, StreamsWithoutASeedWordAreMadeOnceAndSavedWithTheRecord) {
  const ClockAt clock(0.0);
  data::dungeon_state_t state;
  state.seeds[6] = 0;
  // The first request fills the cleared word, and later requests return the same one. Making it
  // anew each time would restart the stream at every draw.
  const uint32_t first = data::rule_stream_word(state, data::rule_stream_t::bag_shuffle);
  EXPECT_NE(first, 0u) << "a zero word would never move";
  EXPECT_EQ(data::rule_stream_word(state, data::rule_stream_t::bag_shuffle), first) << "made once";
  EXPECT_NE(data::rule_stream_word(state, data::rule_stream_t::first_move), first);
  // The function returns a reference into the state, so this assignment changes what encode
  // writes.
  data::rule_stream_word(state, data::rule_stream_t::bag_shuffle) = 4242u;
  const Tree tree = Parse(state.encode());
  data::dungeon_state_t loaded;
  loaded.decode(tree.root);
  EXPECT_EQ(data::rule_stream_word(loaded, data::rule_stream_t::bag_shuffle), 4242u);
}

TEST_F(DungeonStateTest, KnownKindsReadIntegersAndBooleans) {
  velkor::tree_array_writer_t writer;
  // A flat list of id and value in turn. A negative value sets the flag and gives its size as the
  // count, so -2 becomes 0x102. True reads like -2 and false like -1.
  writer.write_int(1);
  writer.write_int(-2);
  writer.write_int(2);
  writer.write_bool(true);
  writer.write_int(3);
  writer.write_bool(false);
  writer.write_int(4);
  writer.write_int(1);
  // Three pairs that must be dropped: id 0, a text value, and id 7, whose value is cut off.
  writer.write_int(0);
  writer.write_int(2);
  writer.write_int(6);
  writer.put_string("x");
  writer.write_int(7);
  const Tree tree = Parse(writer.finish());
  data::known_kinds_map_t map;
  data::known_kinds_t::decode(map, tree.root);
  EXPECT_EQ(map.size(), 4u);
  EXPECT_EQ(map.at(1).value(), 0x102);
  EXPECT_EQ(map.at(2).value(), 0x102);
  EXPECT_EQ(map.at(3).value(), 0x101);
  EXPECT_EQ(map.at(4).value(), 0x001);
  const Tree written_tree = Parse(data::known_kinds_t::encode(map));
  const packed_node_t& written = written_tree.root;
  // Booleans are not written back as such: the true of id 2 comes out as -2 and the false of id 3
  // as -1.
  const std::vector<int32_t> expected = {1, -2, 2, -2, 3, -1, 4, 1};
  ASSERT_EQ(written.array()->size(), expected.size());
  for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ((*written.array())[n].as_int_or(0), expected[n]) << n;
}

TEST_F(DungeonStateTest, ShortcutsTakeTheFirstTenValues) {
  struct Case {
    int count;
    bool nested;
  };
  // More values than slots, fewer, none, and finally values written straight into the root without
  // the inner array, which fill no slot.
  for (const Case& c : {Case{12, true}, Case{3, true}, Case{0, true}, Case{5, false}}) {
    velkor::tree_array_writer_t writer;
    if (c.nested) {
      auto values = velkor::tree_array_writer_t::open_nested(writer);
      // The values start at 2 to the power 33, so cutting them to 32 bits would leave 0 and fail
      // the comparison.
      for (int n = 0; n < c.count; ++n) values.write_int64(int64_t{1} << (33 + n % 20));
    } else {
      for (int n = 0; n < c.count; ++n) writer.write_int(n + 1);
    }
    data::shortcut_slots_t slots;
    // Filled with -1 so that a zero in an unused slot proves the reset.
    slots.fill(-1);
    data::shortcuts_t::reset(slots);
    const Tree tree = Parse(writer.finish());
    data::shortcuts_t::decode(slots, tree.root);
    for (int n = 0; n < 10; ++n) {
      const int64_t expected = c.nested && n < c.count ? int64_t{1} << (33 + n % 20) : 0;
      EXPECT_EQ(slots[static_cast<size_t>(n)], expected) << c.count << " " << n;
    }
  }
}

TEST_F(DungeonStateTest, MusicNumberNeedsABattle) {
  data::store_music_number(7.0);
  // Storing the number must not create a dungeon state as a side effect, since an existing state
  // would be saved as part of the game.
  EXPECT_FALSE(data::dungeon_state_holder().exists());
}

}  // namespace
