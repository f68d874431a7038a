// The puppet table's categories, names and figure sections.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "tests/puppet/puppet_table_fixture.h"

namespace {

using namespace puppet_test;
using entry_t = implement_t::table_entry_t;
using face_table_t = implement_t::face_table_t;

// Turns the names into plain strings so that a whole list can be compared, and printed on failure,
// in one check.
std::vector<std::string> texts(const std::vector<velkor::string_t>& names) {
  std::vector<std::string> out;
  for (const auto& name : names) out.push_back(name.to_std_string());
  return out;
}

// The lower-case keys a, m and s give a capital letter and set one kind flag at most. Other
// letters keep their own case and leave both flags 0, so "A" lands in the same category letter as
// "a" but without its suffix_pattern of 1.
TEST(PuppetTableCategories, RootKeysGiveTheirLetterAndKindFlags) {
  struct Case {
    const char* root_key;
    char letter;
    std::int32_t suffix_pattern;
    std::int32_t load_option;
  };
  const Case cases[] = {{"a", 'A', 1, 0}, {"m", 'M', 0, 1}, {"s", 'S', 1, 0}, {"x", 'x', 0, 0}, {"A", 'A', 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root_key);
    // The figure has a motion because the kind flags stay 0 for a figure without one. It is
    // written as "fig" and looked up as "FIG", since figure names are upper-cased on reading.
    const built_table built = build(obj({{c.root_key, obj({{"fig", obj({{"STAND", arr({arr({8, "STAND"})})}})}})}}));
    const entry_t* entry = built.figure(c.letter, "FIG");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->suffix_pattern, c.suffix_pattern);
    EXPECT_EQ(entry->load_option, c.load_option);
    EXPECT_EQ(built.table.categories.size(), 1u);
  }
}

// Three root keys go in and one category comes out: "ab" has two letters and the value of "s" is
// not an object. Of the four figures under "m", the number, the array and the empty object make no
// entry, which leaves ONLY.
TEST(PuppetTableCategories, WrongKeysAndLevelsAreSkippedAndLookupsAddNothing) {
  const built_table built = build(obj({
      {"ab", obj({{"LONG", obj({{".l", "x"}})}})},
      {"s", 5},
      {"m", obj({{"SCALAR", 3}, {"LIST", arr({1})}, {"EMPTY", obj({})}, {"ONLY", obj({{".l", "hip"}})}})},
  }));
  ASSERT_EQ(built.table.categories.size(), 1u);
  EXPECT_EQ(built.table.categories.at('M').size(), 1u) << "a figure with no keys makes no entry";
  const entry_t* only = built.figure('M', "ONLY");
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->load_option, 0) << "a figure without motion keys keeps both kind flags 0";
  EXPECT_EQ(only->suffix_pattern, 0);

  // One lookup misses the figure and the other misses the whole category. The sizes are taken
  // again afterwards because a lookup that used the map's operator[] would insert an empty entry
  // for each miss.
  EXPECT_EQ(built.figure('M', "ABSENT"), nullptr);
  EXPECT_EQ(built.figure('Q', "ONLY"), nullptr);
  EXPECT_EQ(built.table.categories.size(), 1u);
  EXPECT_EQ(built.table.categories.at('M').size(), 1u);
}

TEST(PuppetTableCategories, FigureAndMotionNamesAreUpperCasedAndSharedWhilePartNamesKeepTheirCase) {
  // The same tree is read in both encodings, since short strings reach the loader either inline or
  // through the stream's string table, and the names must come out the same.
  for (const bool with_pool : {false, true}) {
    SCOPED_TRACE(with_pool ? "names in the string table" : "inline names");
    const built_table built = build(
        obj({{"a", obj({{"lantern", obj({{"stand", arr({arr({8, "Flicker"})})}})},
                        {"torch", obj({{"Stand", arr({arr({8, "Flicker"})})}})}})}}),
        with_pool);
    const auto* lantern = built.motion('A', "LANTERN", "STAND");
    const auto* torch = built.motion('A', "TORCH", "STAND");
    ASSERT_NE(lantern, nullptr);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(built.motion('A', "LANTERN", "stand"), nullptr) << "names are compared exactly";
    const velkor::string_t& lantern_part = lantern->source->parts->at(0).name;
    EXPECT_EQ(lantern_part, "Flicker");
    // Both sides are char pointers, so EXPECT_EQ compares addresses, not text. It passes only if
    // the two parts use the same stored string.
    EXPECT_EQ(lantern_part.c_str(), torch->source->parts->at(0).name.c_str()) << "equal names share one string";
    // The motions were written "stand" and "Stand", so their keys can share a string only if the
    // sharing happens after the upper-casing.
    const auto lantern_key = built.figure('A', "LANTERN")->motions.begin()->first;
    const auto torch_key = built.figure('A', "TORCH")->motions.begin()->first;
    EXPECT_EQ(lantern_key.c_str(), torch_key.c_str());
  }
}

TEST(PuppetTableSections, AttachPointsShadowsAndAccessorySlots) {
  struct Case {
    const char* name;
    tree_value figure;
    std::function<void(const entry_t&)> check;
  };
  // The [3, -1, -1] case captures this by reference, so it has to outlive the case table.
  const std::vector<std::uint32_t> three{3};
  const Case cases[] = {
      {".l keeps the text of each scalar and skips the rest", obj({{".l", arr({"root", 3, arr({"x"}), "chest"})}}),
       [](const entry_t& e) { EXPECT_EQ(texts(e.locaters), (std::vector<std::string>{"root", "3", "chest"})); }},
      {".l of one value appends it", obj({{".l", "hip"}}),
       [](const entry_t& e) { EXPECT_EQ(texts(e.locaters), (std::vector<std::string>{"hip"})); }},
      {".s keeps the numbers", obj({{".s", arr({1, "2", 4294967295u, 0.0})}}),
       [](const entry_t& e) { EXPECT_EQ(e.shadows, (std::vector<std::uint32_t>{1, 0xFFFFFFFFu, 0})); }},
      {".s of one value appends it", obj({{".s", 4}}),
       [](const entry_t& e) { EXPECT_EQ(e.shadows, (std::vector<std::uint32_t>{4})); }},
      {".a [3, -1, -1] keeps [3]", obj({{".a", arr({3, -1, -1})}}),
       [&](const entry_t& e) {
         // A failing ASSERT returns from the lambda only, which is enough to keep the next line
         // from dereferencing absent slots. Unset slots at the end are cut off, so three elements
         // become one.
         ASSERT_TRUE(e.accessories);
         EXPECT_EQ(*e.accessories, three);
       }},
      {".a [-1] removes the slots", obj({{".a", arr({-1})}}), [](const entry_t& e) { EXPECT_FALSE(e.accessories); }},
      {".a 5 gives [5]", obj({{".a", 5}}),
       [](const entry_t& e) {
         ASSERT_TRUE(e.accessories);
         EXPECT_EQ(*e.accessories, (std::vector<std::uint32_t>{5}));
       }},
      {".a keeps an unset slot before a set one", obj({{".a", arr({"x", 2})}}),
       [](const entry_t& e) {
         ASSERT_TRUE(e.accessories);
         // "x" is not a number and becomes the unset value 0xFFFFFFFF. It stays because a set slot
         // follows: dropping it would move 2 from slot 1 to slot 0.
         EXPECT_EQ(*e.accessories, (std::vector<std::uint32_t>{0xFFFFFFFFu, 2}));
       }},
      {".a -1 alone removes the slots", obj({{".a", -1}}), [](const entry_t& e) { EXPECT_FALSE(e.accessories); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const built_table built = build_figure(c.figure);
    const entry_t* entry = built.figure('M', "F");
    ASSERT_NE(entry, nullptr);
    c.check(*entry);
  }
}

// A trail needs two ends. In [0, -1] the unset last end is dropped and one is left, so there is no
// trail; in [-1, 4] the unset end comes first and both stay. Elements that are missing give an
// empty texture, mode 0 and a real of 1.
TEST(PuppetTableSections, TrailEnds) {
  struct Case {
    const char* name;
    tree_value ends;
    // When this is false the fields after it are not compared, and their values in the table mean
    // nothing.
    bool present;
    std::int32_t first, second;
    const char* texture;
    std::int32_t mode;
    float real;
  };
  const Case cases[] = {
      {"[0, 1] gives the ends with an empty texture", arr({0, 1}), true, 0, 1, "", 0, 1.0f},
      {"[0] removes them", arr({0}), false, 0, 0, "", 0, 0.0f},
      {"[0, -1] leaves one end and removes them", arr({0, -1}), false, 0, 0, "", 0, 0.0f},
      {"a value that is not an array removes them", 4, false, 0, 0, "", 0, 0.0f},
      {"an unset first end stays", arr({-1, 4}), true, -1, 4, "", 0, 1.0f},
      {"all five values", arr({1, 2, "trail", 3, 0.5}), true, 1, 2, "trail", 3, 0.5f},
      {"the texture takes only strings", arr({1, 2, 7}), true, 1, 2, "", 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const built_table built = build_figure(obj({{".r", c.ends}}));
    const entry_t* entry = built.figure('M', "F");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->locus != nullptr, c.present);
    // There is no trail to look into in these cases, so the checks below would dereference null.
    if (!c.present) continue;
    EXPECT_EQ(entry->locus->first_end, c.first);
    EXPECT_EQ(entry->locus->second_end, c.second);
    EXPECT_EQ(entry->locus->texture, c.texture);
    EXPECT_EQ(entry->locus->texture_mode, c.mode);
    // Exact comparison works here because 0.5 and 1.0 have exact float values.
    EXPECT_EQ(entry->locus->unused_real, c.real);
  }
}

// The first of the eight elements names the material and the other seven make slots 0 to 6. An
// element that cannot be used still takes an empty slot, so the faces after it keep their numbers.
TEST(PuppetTableSections, FacesGiveTheMaterialAndOneSlotPerElement) {
  const built_table built = build_figure(obj({{".f", arr({"face", "smile", nullptr, arr({"lonely"}),
                                                          arr({arr({"blink_0", "blink_1"}), arr({arr({0.2, 0, 1})})}),
                                                          arr({"eyes", arr({arr({0.0, 0}), arr({0.1}), 5})}),
                                                          "", arr({"eyes", arr({arr({0.3, "x", 2})})})})}}));
  const entry_t* entry = built.figure('M', "F");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->faces);
  const face_table_t& faces = *entry->faces;
  EXPECT_EQ(faces.material, "face");
  ASSERT_EQ(faces.slots.size(), 7u);
  ASSERT_TRUE(std::holds_alternative<velkor::string_t>(faces.slots[0]));
  EXPECT_EQ(std::get<velkor::string_t>(faces.slots[0]), "smile");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces.slots[1])) << "null";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces.slots[2])) << "an array of one element";
  const auto* animation = std::get_if<std::unique_ptr<implement_t::face_animation_t>>(&faces.slots[3]);
  ASSERT_TRUE(animation != nullptr && *animation);
  EXPECT_EQ(texts((*animation)->images), (std::vector<std::string>{"blink_0", "blink_1"}));
  // The single key frame [0.2, 0, 1] holds one duration followed by two image numbers. It becomes
  // two frames, each with the full 0.2.
  ASSERT_EQ((*animation)->frames.size(), 2u);
  EXPECT_EQ((*animation)->frames[0].duration, 0.2);
  EXPECT_EQ((*animation)->frames[0].image, 0);
  EXPECT_EQ((*animation)->frames[1].duration, 0.2);
  EXPECT_EQ((*animation)->frames[1].image, 1);
  // None of the three key frames counts: [0.0, 0] has a zero duration, [0.1] names no image and 5
  // is not an array. An animation without frames leaves its slot empty.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces.slots[4])) << "no key frame with a duration";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces.slots[5])) << "an empty image name";
  // get_if gives null when the slot holds something else, where std::get would throw, so a wrong
  // slot ends in a failed check.
  const auto* unconverted = std::get_if<std::unique_ptr<implement_t::face_animation_t>>(&faces.slots[6]);
  ASSERT_TRUE(unconverted != nullptr && *unconverted);
  ASSERT_EQ((*unconverted)->frames.size(), 2u);
  // "x" is not a number, yet its frame is kept with image -1, so [0.3, "x", 2] still gives two
  // frames.
  EXPECT_EQ((*unconverted)->frames[0].image, -1);
  EXPECT_EQ((*unconverted)->frames[1].image, 2);
}

// Root keys "a" and "A" both give category A, and "twice" and "TWICE" both become TWICE, so the
// second figure is read into the entry the first one made.
TEST(PuppetTableSections, AFigureReadTwiceReplacesSectionsButAppendsAttachPointsAndShadows) {
  const built_table built = build(obj({
      {"a", obj({{"twice", obj({{".l", arr({"root"})}, {".s", arr({0})}, {".a", arr({0})}, {".r", arr({0, 1, "first"})},
                                 {".f", arr({"skin", "smile"})}})}})},
      {"A", obj({{"TWICE", obj({{".l", arr({"hand"})}, {".s", 1}, {".a", arr({1})}, {".r", arr({2, 3})},
                                 {".f", arr({})}})}})},
  }));
  const entry_t* entry = built.figure('A', "TWICE");
  ASSERT_NE(entry, nullptr);
  // The order shows that "a" was read before "A", as they stand in the tree.
  EXPECT_EQ(texts(entry->locaters), (std::vector<std::string>{"root", "hand"}));
  EXPECT_EQ(entry->shadows, (std::vector<std::uint32_t>{0, 1}));
  ASSERT_TRUE(entry->accessories);
  // The second array takes the place of the first: {1}, not {0, 1}.
  EXPECT_EQ(*entry->accessories, (std::vector<std::uint32_t>{1}));
  ASSERT_TRUE(entry->locus);
  EXPECT_EQ(entry->locus->first_end, 2);
  EXPECT_EQ(entry->locus->texture, "first") << "an array of two changes only the ends";
  ASSERT_TRUE(entry->faces) << "an empty face array leaves the faces";
  EXPECT_EQ(entry->faces->material, "skin");
}

}  // namespace
