/*
 * Checks how the smaller game-data sections read their saved slices and write them back.
 * Hand-written byte arrays are loaded into a section, the decoded value is compared, and after a
 * change the encoded bytes are compared as well. Short, mistyped or empty slices must decode to
 * defaults and not fail. Several sections are shared by the whole program, so tests assign an
 * empty section before loading. The last parts cover the seeding of the streak rolls and the
 * ownership rules of the record holder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/sections/game_sections.h"
#include "data/sections/latest_result.h"
#include "data/sections/record_holder.h"
#include "data/sections/streak_rolls.h"
#include "vlib/random/random_seed.h"

namespace {

namespace data = velkor::data;
using Bytes = std::vector<std::uint8_t>;
using IntMap = std::map<std::int32_t, std::int32_t>;

// Empties the section first, so that nothing from an earlier slice can show through. The returned
// reference points into the section, so check it before the next load.
template <class Section>
auto& Loaded(Section& section, const Bytes& bytes) {
  section = {};
  data::load_section_slice(section, bytes.data(), bytes.data() + bytes.size());
  return section.get();
}

TEST(IntSectionTest, MapSlicesDecode) {
  struct Case {
    Bytes slice;
    IntMap expected;
  };
  // Elements are taken in pairs of key and value. The first slice holds 3, 10, 1, 20, 5: two
  // pairs, and a last key without a value that is dropped. A pair with key INT32_MIN or a string
  // key is skipped whole, a string value reads as 0, and of two equal keys the later wins. An
  // object or an empty slice gives an empty map.
  const Case cases[] = {
      {{0x08, 0x14, 0x03, 0x14, 0x0A, 0x14, 0x01, 0x14, 0x14, 0x14, 0x05, 0x80}, {{1, 20}, {3, 10}}},
      {{0x08, 0x34, 0x00, 0x00, 0x00, 0x80, 0x14, 0x01, 0x14, 0x02, 0x14, 0x03, 0x80}, {{2, 3}}},  // key INT32_MIN
      {{0x08, 0x17, 0x01, 'k', 0x14, 0x01, 0x14, 0x04, 0x17, 0x01, 'v', 0x80}, {{4, 0}}},
      {{0x08, 0x14, 0x05, 0x14, 0x07, 0x14, 0x05, 0x14, 0x09, 0x80}, {{5, 9}}},
      {{0x09, 0x80}, {}},
      {{}, {}},
  };
  data::int_map_section_t section;
  for (const Case& c : cases) EXPECT_EQ(Loaded(section, c.slice), c.expected) << c.slice.size();
}

TEST(IntSectionTest, ChangedMapSavesInAscendingOrder) {
  data::int_map_section_t section;
  Loaded(section, {0x08, 0x14, 0x03, 0x14, 0x0A, 0x14, 0x01, 0x14, 0x14, 0x14, 0x05, 0x80});
  // Asking for write access is enough to have the bytes written anew, even with no change made.
  // They come out as 1, 20, 3, 10, without the stray 5.
  section.modify();
  EXPECT_EQ(section.encoded(), Bytes({0x08, 0x14, 0x01, 0x14, 0x14, 0x14, 0x03, 0x14, 0x0A, 0x80}));
}

TEST(IntSectionTest, SetSlicesDecode) {
  struct Case {
    Bytes slice;
    std::set<std::int32_t> expected;
  };
  // The first slice holds 4, 0, 2, 4: the zero is left out and the repeated 4 counts once.
  // Booleans and strings add no member, and a slice that is not an array gives an empty set.
  const Case cases[] = {
      {{0x08, 0x14, 0x04, 0x04, 0x14, 0x02, 0x14, 0x04, 0x80}, {2, 4}},
      {{0x08, 0x03, 0x17, 0x01, 'x', 0x14, 0xFF, 0x80}, {-1}},
      {{0x17, 0x01, 'x'}, {}},
  };
  data::int_set_section_t section;
  for (const Case& c : cases) EXPECT_EQ(Loaded(section, c.slice), c.expected);
  // The last case left the set empty, so -7 is the one member saved.
  section.modify().insert(-7);
  EXPECT_EQ(section.encoded(), Bytes({0x08, 0x14, 0xF9, 0x80}));
}

TEST(LatestResultTest, SlicesDecode) {
  struct Case {
    Bytes slice;
    bool stored;
    std::int32_t result, value;
    std::uint32_t flags;
    bool extra;
  };
  // An array without elements gives result 0, while a section that was not loaded, or whose slice
  // is an object, keeps the default -1. The full slice spells 512 as the bytes 00 02, low byte
  // first.
  const Case cases[] = {
      {{}, false, -1, 0, 0, false},
      {{0x08, 0x80}, true, 0, 0, 0, false},
      {{0x08, 0x14, 0x02, 0x80}, true, 2, 0, 0, false},
      {{0x08, 0x14, 0x02, 0x14, 0xFD, 0x25, 0x00, 0x02, 0x03, 0x80}, true, 2, -3, 512, true},
      {{0x09, 0x80}, true, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    data::latest_result_section_t& section = data::latest_result_section();
    section = {};
    // Skipped for the first case, which tests the section as it stands before any load.
    if (c.stored) data::load_section_slice(section, c.slice.data(), c.slice.data() + c.slice.size());
    const data::latest_result_t& result = data::latest_result();
    EXPECT_EQ(result.result, c.result) << c.slice.size();
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.flags, c.flags);
    EXPECT_EQ(result.extra, c.extra);
  }
  data::reset_latest_result();
  // The defaults are written out in full, not as an empty array.
  EXPECT_EQ(data::latest_result_slice(), Bytes({0x08, 0x14, 0xFF, 0x04, 0x05, 0x02, 0x80}));
}

TEST(PlayerProgressTest, ShortSlicesKeepTheDefaults) {
  data::player_progress_section() = {};
  // Two elements, 5 and 7, fill the first two fields; the rest keep their defaults.
  const Bytes slice = {0x08, 0x14, 0x05, 0x14, 0x07, 0x80};
  data::load_section_slice(data::player_progress_section(), slice.data(), slice.data() + slice.size());
  EXPECT_EQ(data::player_progress().level, 5);
  EXPECT_EQ(data::player_progress().highest, 7);
  EXPECT_EQ(data::player_progress().experience, 0);
  data::player_progress_for_write().experience = 40;
  // Saving writes all four fields, even those the loaded slice lacked.
  EXPECT_EQ(data::player_progress_section().encoded(),
            Bytes({0x08, 0x14, 0x05, 0x14, 0x07, 0x14, 0x28, 0x04, 0x80}));
  data::player_progress_section() = {};
}

// A random source that gives the same value on each call, so seeds can be repeated.
bool FixedDevice(std::uint32_t& value) {
  value = 777;
  return true;
}

TEST(StreakRollsSectionTest, ClearingReseedsWithTheFirstSeedWordHigh) {
  SetRandomDeviceFunction(FixedDevice);
  const velkor::random_seed128_t first = NewRandomSeed();
  const velkor::random_seed128_t second = NewRandomSeed();
  // Setting the device again restarts the seed sequence, so clear() draws the same two seeds in
  // the same order.
  SetRandomDeviceFunction(FixedDevice);
  data::streak_rolls_section().clear();
  const data::streak_roll_pair_t& rolls = data::streak_rolls();
  // The first seed word fills the upper 32 bits and the second the lower: words 1 and 2 would give
  // 0x0000000100000002. The word is widened before the shift, since shifting a 32-bit value by 32
  // is undefined.
  EXPECT_EQ(rolls[0].generator.state(), std::uint64_t{first[0]} << 32 | first[1]);
  EXPECT_EQ(rolls[1].generator.state(), std::uint64_t{second[0]} << 32 | second[1]);
  EXPECT_FALSE(rolls[0].state.last);
  EXPECT_EQ(rolls[0].state.streak, 0);
  SetRandomDeviceFunction(nullptr);
}

TEST(StreakRollsSectionTest, ShortOrMistypedSlicesKeepFields) {
  // [true, "7", 1234567890123, false] : the streak element is a string and stays as cleared.
  const Bytes slice = {0x08, 0x03, 0x17, 0x01, '7', 0x44, 0xCB, 0x04, 0xFB, 0x71, 0x1F, 0x01, 0x00, 0x00, 0x02, 0x80};
  data::streak_rolls_section() = {};
  // The fourth element already belongs to the second roll; the slice ends there, so that roll's
  // streak stays at 0.
  data::load_section_slice(data::streak_rolls_section(), slice.data(), slice.data() + slice.size());
  const data::streak_roll_pair_t& rolls = data::streak_rolls();
  EXPECT_TRUE(rolls[0].state.last);
  EXPECT_EQ(rolls[0].state.streak, 0);
  EXPECT_EQ(rolls[0].generator.state(), 1234567890123u);
  EXPECT_FALSE(rolls[1].state.last);
  EXPECT_EQ(rolls[1].state.streak, 0);

  data::streak_rolls_section().modify()[0].state = {false, 3};
  const Bytes& saved = data::streak_rolls_section().encoded();
  // Compares the array start and the two fields just set, false and 3, and leaves the rest of the
  // bytes aside.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), Bytes({0x08, 0x02, 0x14, 0x03}));
  data::streak_rolls_section() = {};
}

TEST(RecordHolderTest, ReplacingDestroysTheOldRecordOnly) {
  // A weak pointer to this member expires when the record holding it is destroyed, which makes the
  // destruction visible.
  struct Counted {
    std::shared_ptr<int> alive = std::make_shared<int>(1);
  };
  data::record_holder_t<Counted> holder;
  EXPECT_FALSE(holder.exists());
  // The first get() creates the record; exists() and find() do not.
  std::weak_ptr<int> first = holder.get().alive;
  EXPECT_TRUE(holder.exists());
  holder.set(std::make_unique<Counted>());
  EXPECT_TRUE(first.expired());
  std::weak_ptr<int> second = holder.get().alive;
  // Hands the holder the pointer it already owns. set() has to notice this, or it would delete the
  // record and keep a dangling pointer.
  holder.set(std::unique_ptr<Counted>(holder.find()));
  EXPECT_FALSE(second.expired()) << "the record already held stays";
  holder.reset();
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(holder.find(), nullptr);
}

}  // namespace
