// The puppet table's motions: parts by flag, timing marks, and events of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "puppet/event/event_kinds.h"
#include "tests/puppet/puppet_table_fixture.h"

namespace {

using namespace puppet_test;
using velkor::puppet::anime_part_t;
using anime_inf_t = implement_t::anime_inf_t;

// Stands for a mark that was never set, and in the event list for a time that can't be used. NaN
// isn't equal even to itself, so checks for it go through std::isnan.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

TEST(PuppetTableMotions, PartsReadTheValuesTheirFlagsName) {
  struct Case {
    const char* name;
    tree_value part;
    std::uint32_t flags;
    double wait;
    std::int32_t count;
    double offset;
    const char* part_name;
  };
  const Case cases[] = {
      {"[9, 0.5, name]", arr({9, 0.5, "Swing"}), 9, 0.5, 0, 0.0, "Swing"},
      {"[8] has no name", arr({8}), 8, 0.0, 0, 0.0, ""},
      {"a missing wait is 0", arr({1}), 1, 0.0, 0, 0.0, ""},
      {"a wait written as text is 0", arr({1, "0.5"}), 1, 0.0, 0, 0.0, ""},
      {"count, offset and name", arr({14, 2, 0.25, "RUN"}), 14, 0.0, 2, 0.25, "RUN"},
      {"bit 31 is cleared", arr({static_cast<std::uint32_t>(0x80000008u), "x"}), 8, 0.0, 0, 0.0, "x"},
      {"a number as name gives its text", arr({8, 12}), 8, 0.0, 0, 0.0, "12"},
      {"upper kind bits take no values", arr({0x10000, 1.0}), 0x10000, 0.0, 0, 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The motion is a bare array of parts here. Its key "m1" is looked up as "M1" because names
    // are stored in upper case.
    const built_table built = build_figure(obj({{"m1", arr({c.part})}}));
    const anime_inf_t* motion = built.motion('M', "F", "M1");
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(motion->source->parts);
    ASSERT_EQ(motion->source->parts->size(), 1u);
    const anime_part_t& part = motion->source->parts->front();
    EXPECT_EQ(part.flags, c.flags);
    // Wait and count are read only when their flag is set, since both come from the same storage
    // and the other reading would mean nothing.
    if (c.flags & anime_part_t::wait_flag) {
      EXPECT_EQ(part.wait(), c.wait);
    }
    if (c.flags & anime_part_t::count_flag) {
      EXPECT_EQ(part.count(), c.count);
    }
    EXPECT_EQ(part.offset, c.offset);
    EXPECT_EQ(part.name, c.part_name);
  }
}

// Flags 3 ask for both values, and the count, read second, overwrites the low 32 bits of the wait.
// The bits of 0.5 are 0x3FE0000000000000, so the field ends as 0x3FE0000000000007.
TEST(PuppetTableMotions, AWaitAndACountShareOneField) {
  const built_table built = build_figure(obj({{"both", arr({arr({3, 0.5, 7})})}}));
  const anime_inf_t* motion = built.motion('M', "F", "BOTH");
  ASSERT_NE(motion, nullptr);
  const anime_part_t& part = motion->source->parts->front();
  std::uint64_t half_bits;
  const double half = 0.5;
  // Copying the bytes is the defined way to see a double's bits; reading it through an integer
  // pointer would break the aliasing rules.
  std::memcpy(&half_bits, &half, sizeof half_bits);
  EXPECT_EQ(part.count(), 7);
  EXPECT_EQ(part.value_bits, (half_bits & 0xFFFFFFFF00000000ull) | 7u);
}

// A part needs a number as its first element. Of the six entries in "kept", the empty array, the
// bare text, the text flag and the null flag drop out, and the other two close up in order. A
// motion left without a single part isn't stored at all, so looking it up gives null.
TEST(PuppetTableMotions, UnreadablePartsAreSkippedAndAnEmptyListMakesNoMotion) {
  const built_table built = build_figure(obj({
      {"kept", arr({arr({}), "x", arr({"x", 1}), arr({nullptr}), arr({8, "STAND"}), arr({1, 0.5})})},
      {"none", arr({arr({}), "x"})},
      {"scalar", 5},
      {"object", obj({{".A", arr({})}})},
  }));
  const anime_inf_t* kept = built.motion('M', "F", "KEPT");
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->source->parts->size(), 2u);
  EXPECT_EQ(kept->source->parts->at(0).name, "STAND");
  EXPECT_EQ(kept->source->parts->at(1).wait(), 0.5);
  EXPECT_EQ(built.motion('M', "F", "NONE"), nullptr);
  EXPECT_EQ(built.motion('M', "F", "SCALAR"), nullptr);
  EXPECT_EQ(built.motion('M', "F", "OBJECT"), nullptr);
  EXPECT_EQ(built.figure('M', "F")->load_option, 1) << "every motion key writes the kind flags";
}

// A positive L is added to H and D, so 0.3 turns 1.0 and 2.0 into 1.3 and 2.3; a negative one is
// stored as its magnitude and moves nothing. H starts at 0 and so becomes 1 under L 1, while an
// unset D stays NaN. H_or_D_given is true only if the file supplied one of the two as a number.
TEST(PuppetTableMotions, MarksTakeNumbersAndAPositiveLMovesHAndD) {
  struct Case {
    const char* name;
    tree_value motion;
    double L, H, D;
    bool given;
    float P;
  };
  const Case cases[] = {
      {"L 0.3, H 1.0, D 2.0", obj({{".L", 0.3}, {".H", 1.0}, {".D", 2.0}}), 0.3, 1.3, 2.3, true, NAN},
      {"a negative L counts as its magnitude", obj({{".L", -0.3}, {".H", 1.0}, {".D", 2.0}}), 0.3, 1.0, 2.0, true, NAN},
      {"D stays unset under L", obj({{".L", 1}, {".A", arr({arr({8, "X"})})}}), 1.0, 1.0, nan_value, false, NAN},
      {"numbers of every kind, keys chosen by their second letter",
       obj({{"xH", static_cast<std::uint32_t>(2u)}, {"_P", 0.5}, {"AA", arr({arr({8, "X"})})}}), 0.0, 2.0, nan_value,
       true, 0.5f},
      {"text, booleans and arrays are not numbers",
       obj({{".H", "1.0"}, {".D", true}, {".P", arr({1})}, {".L", nullptr}, {".A", arr({arr({8, "X"})})}}), 0.0, 0.0,
       nan_value, false, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const built_table built = build_figure(obj({{"m", c.motion}}));
    const anime_inf_t* motion = built.motion('M', "F", "M");
    ASSERT_NE(motion, nullptr);
    // The shifted marks are sums of doubles, so they are compared with a small tolerance.
    EXPECT_DOUBLE_EQ(motion->source->L, c.L);
    EXPECT_DOUBLE_EQ(motion->source->H, c.H);
    // An unset D is NaN and would fail any comparison for equality, so it takes its own branch, as
    // does P below.
    if (std::isnan(c.D)) {
      EXPECT_TRUE(std::isnan(motion->source->D));
    } else {
      EXPECT_DOUBLE_EQ(motion->source->D, c.D);
    }
    EXPECT_EQ(motion->source->H_or_D_given, c.given);
    if (std::isnan(c.P)) {
      EXPECT_TRUE(std::isnan(motion->P));
    } else {
      EXPECT_EQ(motion->P, c.P);
    }
  }
  // ".H" holds text, the second letter of "LONG" is no known key, and "Z" has no second letter.
  // Nothing is read, and so there is no motion.
  const built_table ignored = build_figure(obj({{"m", obj({{".H", "1.0"}, {"LONG", 1.0}, {"Z", 1.0}})}}));
  EXPECT_EQ(ignored.motion('M', "F", "M"), nullptr) << "keys that read nothing make no motion";
}

// Finds an event by its place in time order, not in file order. It gives null both for an index
// past the end and for an event of another type, so an ASSERT_NE on the result checks the kind as
// well. The time is written before the type is tested, but not when the index is past the end.
template <class Event>
const Event* event_at(const anime_inf_t& motion, std::size_t index, double* time = nullptr) {
  if (index >= motion.events.size()) return nullptr;
  auto it = motion.events.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  if (time != nullptr) *time = it->first;
  return dynamic_cast<const Event*>(it->second.get());
}

// Each entry is a kind, a time and then the kind's own values. Of the fifteen entries five are
// dropped: kinds 3 and 9, the time given as text, the NaN time and the entry with no time. The
// remaining ten are sorted by time, so the sound at 0.0 comes first although it stands eighth in
// the list.
TEST(PuppetTableMotions, EventsOfEveryKindReadTheirValuesInOrder) {
  const built_table built = build_figure(obj({{"act", obj({{".E", arr({
      arr({0, 0.5, "se001", 0.8}),
      arr({3, 0.5, 1}),
      arr({9, 0.5}),
      arr({2, "soon", 1}),
      arr({1, nan_value, 1}),
      arr({1}),
      arr({"snd", 0.5, "se002"}),
      arr({0, 0.0, 5}),
      arr({1, 1.0, 7, 2.5}),
      arr({1, 1.1}),
      arr({2, 1.2, 1, 1.5, true}),
      arr({2, 1.3, "x", "y", "z"}),
      arr({4, 1.4, 0, -1, "x", 2}),
      arr({5, 1.5, 1}),
      arr({6, 1.6}),
  })}})}}));
  const anime_inf_t* motion = built.motion('M', "F", "ACT");
  ASSERT_NE(motion, nullptr);
  EXPECT_FALSE(motion->source->parts) << "events alone make a motion without parts";
  ASSERT_EQ(motion->events.size(), 10u);

  double time = -1.0;
  const auto* silent = event_at<velkor::puppet::sound_t>(*motion, 0, &time);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(time, 0.0);
  EXPECT_EQ(silent->name, "") << "the sound name takes only strings";
  // No volume was given, and it defaults to full.
  EXPECT_EQ(silent->volume, 1.0f);

  const auto* first_at_half = event_at<velkor::puppet::sound_t>(*motion, 1, &time);
  const auto* second_at_half = event_at<velkor::puppet::sound_t>(*motion, 2);
  ASSERT_NE(first_at_half, nullptr);
  ASSERT_NE(second_at_half, nullptr);
  EXPECT_EQ(time, 0.5);
  EXPECT_EQ(first_at_half->name, "se001");
  EXPECT_EQ(first_at_half->volume, 0.8f);
  EXPECT_EQ(second_at_half->name, "se002") << "a kind written as text counts as 0; equal times keep file order";

  const auto* callback = event_at<velkor::puppet::callback_t>(*motion, 3);
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(callback->code, 7);
  EXPECT_EQ(callback->value, 2.5);
  const auto* bare_callback = event_at<velkor::puppet::callback_t>(*motion, 4);
  // The code and the value may both be left out, and each is then 0.
  ASSERT_NE(bare_callback, nullptr);
  EXPECT_EQ(bare_callback->code, 0);
  EXPECT_EQ(bare_callback->value, 0.0);

  const auto* smoke = event_at<velkor::puppet::smoke_t>(*motion, 5);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->locater, 1);
  EXPECT_EQ(smoke->size_factor, 1.5f);
  EXPECT_TRUE(smoke->raised);
  const auto* bad_smoke = event_at<velkor::puppet::smoke_t>(*motion, 6);
  ASSERT_NE(bad_smoke, nullptr);
  // Text in place of numbers gives no locater (-1), size 0 and not raised; the event itself is
  // kept.
  EXPECT_EQ(bad_smoke->locater, -1);
  EXPECT_EQ(bad_smoke->size_factor, 0.0f);
  EXPECT_FALSE(bad_smoke->raised);

  const auto* show = event_at<velkor::puppet::show_accessory_t>(*motion, 7);
  ASSERT_NE(show, nullptr);
  // From 0, -1, "x" and 2 only the numbers that aren't negative remain, in their order.
  EXPECT_EQ(show->slots, (std::vector<std::int32_t>{0, 2}));
  const auto* hide = event_at<velkor::puppet::hide_accessory_t>(*motion, 8);
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->slots, (std::vector<std::int32_t>{1}));

  const auto* plain = event_at<velkor::puppet::begin_locus_t>(*motion, 9);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->owner, -1);
  // The trail gave only its kind and time, so these are the defaults after settling. The duration
  // is the largest finite double, which in effect sets no limit.
  const implement_t::locus_param_t& defaults = *plain->param;
  EXPECT_EQ(defaults.sampling_duration, 1.7976931348623157e308);
  EXPECT_EQ(defaults.color, 0xFFFFFFFFu);
  EXPECT_EQ(defaults.alpha, 1.0f);
  EXPECT_EQ(defaults.fade_curve, 20);
  EXPECT_EQ(defaults.fade_time, 0.5);
  EXPECT_EQ(defaults.growth_curve, 20);
  EXPECT_EQ(defaults.growth_time, 0.5);
  EXPECT_EQ(defaults.end_width, 1.0f);
  EXPECT_EQ(defaults.sampling_rate, 60);
  EXPECT_EQ(defaults.texture, "");
  EXPECT_FALSE(defaults.texture_mode_given);
  EXPECT_FALSE(defaults.texture_scale_given);
}

// Fourteen values follow the kind, and each has a different value from its default, so a shifted
// or skipped position would show. The second entry gives wrong types for the last three only,
// which fall back while the event is kept.
TEST(PuppetTableMotions, BeginTrailReadsEveryParameterAndSettlesThem) {
  const built_table built = build_figure(obj({{"act", obj({{".E", arr({
      arr({6, 1.7, 2, 0.25, static_cast<std::uint32_t>(0x10ff0000u), 0.5, 3, 1.5, 4, 2.5, 0.75, 0, "trail", 7, 2.0}),
      arr({6, 1.8, 0, 1.0, 0, 1.0, 20, 0.5, 20, 0.5, 1.0, 60, 9, "x", "y"}),
  })}})}}));
  const anime_inf_t* motion = built.motion('M', "F", "ACT");
  ASSERT_NE(motion, nullptr);
  ASSERT_EQ(motion->events.size(), 2u);
  const auto* full = event_at<velkor::puppet::begin_locus_t>(*motion, 0);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->owner, 2);
  const implement_t::locus_param_t& param = *full->param;
  EXPECT_EQ(param.sampling_duration, 0.25);
  // The colour's own top byte 0x10 is discarded and replaced by the byte made from alpha.
  EXPECT_EQ(param.color, 0x80FF0000u) << "alpha 0.5 becomes the byte 128";
  EXPECT_EQ(param.alpha, 0.5f);
  EXPECT_EQ(param.fade_curve, 3);
  EXPECT_EQ(param.fade_time, 1.5);
  EXPECT_EQ(param.growth_curve, 4);
  EXPECT_EQ(param.growth_time, 2.5);
  EXPECT_EQ(param.end_width, 0.75f);
  EXPECT_EQ(param.sampling_rate, 1) << "a rate of 0 becomes 1";
  EXPECT_EQ(param.texture, "trail");
  EXPECT_EQ(param.texture_mode, 3) << "only the mode's low two bits";
  EXPECT_TRUE(param.texture_mode_given);
  EXPECT_EQ(param.texture_scale, 2.0f);
  EXPECT_TRUE(param.texture_scale_given);

  const auto* unconverted = event_at<velkor::puppet::begin_locus_t>(*motion, 1);
  ASSERT_NE(unconverted, nullptr);
  EXPECT_EQ(unconverted->param->texture, "") << "the texture takes only strings";
  EXPECT_FALSE(unconverted->param->texture_mode_given);
  EXPECT_FALSE(unconverted->param->texture_scale_given);
}

// Alpha is held to the range 0 to 1, multiplied by 255 and rounded to the nearest whole number:
// 0.5 gives 127.5 and so 128, or 0x80, and 0.998 gives 254.49 and so 254, or 0xFE. NaN counts as
// 0. The byte 0x77 set before never survives.
TEST(PuppetTableMotions, TrailAlphaBecomesTheColoursAlphaByte) {
  struct Case {
    float alpha;
    std::uint32_t color;
  };
  const Case cases[] = {{1.0f, 0xFF123456u},  {0.0f, 0x00123456u},     {0.5f, 0x80123456u},  {0.998f, 0xFE123456u},
                        {2.0f, 0xFF123456u},  {-1.0f, 0x00123456u},    {NAN, 0x00123456u},   {INFINITY, 0xFF123456u},
                        {0.001f, 0x00123456u}, {-INFINITY, 0x00123456u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    implement_t::locus_param_t param;
    param.color = 0x77123456u;
    param.alpha = c.alpha;
    // These two are the same in every case and show that settle repairs them whatever the alpha: a
    // rate below 1 becomes 1, and mode 6 keeps only its low two bits, which is 2.
    param.sampling_rate = -5;
    param.texture_mode = 6;
    param.settle();
    EXPECT_EQ(param.color, c.color);
    EXPECT_EQ(param.sampling_rate, 1);
    EXPECT_EQ(param.texture_mode, 2);
  }
}

// The root keys "m" and "M" both lead to category 'M', so the second tree's motion lands on the
// first one. Its only event is of the unused kind 3, so nothing was read and the callback from the
// first tree stays.
TEST(PuppetTableMotions, EventsReplaceTheListOnlyWhenSomeWereRead) {
  const built_table built = build(obj({
      {"m", obj({{"F", obj({{"act", obj({{".E", arr({arr({1, 0.5, 1})})}, {".A", arr({arr({8, "X"})})}})},
                              {"skipped", obj({{".E", arr({arr({3, 0.5}), arr({1})})}})}})}})},
      {"M", obj({{"F", obj({{"act", obj({{".E", arr({arr({3, 0.1})})}})}})}})},
  }));
  const anime_inf_t* act = built.motion('M', "F", "ACT");
  ASSERT_NE(act, nullptr);
  ASSERT_EQ(act->events.size(), 1u);
  EXPECT_NE(event_at<velkor::puppet::callback_t>(*act, 0), nullptr);
  // Neither of its events could be read and it has no parts, so no motion is made.
  EXPECT_EQ(built.motion('M', "F", "SKIPPED"), nullptr);
}

}  // namespace
