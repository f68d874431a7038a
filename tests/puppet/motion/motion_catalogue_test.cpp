// Finding a puppet's motion by name and compiling it into a timeline with a length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "puppet/implement.h"
#include "puppet/motion/motion_compiler.h"
#include "puppet/motion/part_length.h"
#include "puppet/table/shared_table.h"
#include "puppet/table/table_entry.h"
#include "tests/puppet/motion/motion_fixture.h"
#include "vlib/math/next_up.h"

namespace {

using namespace puppet_test;
using anime_inf_t = implement_t::anime_inf_t;
using velkor::next_up;

// Serves both as an input and as the expected length of a motion that never ends.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Expected keys are compared exactly, so they are written with the same order of additions and
// subtractions as the results they must match. Writing 0.8 for 0.7 + 0.1, for example, could
// differ in the last bit.
TEST(MotionCompile, TimelinesKeyEachPartAfterThoseBeforeAndEndInAMarker) {
  struct Case {
    const char* name;
    std::vector<anime_part_t> parts;
    std::vector<double> keys;
    // The marker's key is the end of the last part and so the motion's length. It is absent only
    // when a part already sits at infinity, where no later key is possible.
    bool ends_in_marker = true;
  };
  // Going 1.2 s into passes of 0.5 s uses up two of them and leaves 0.2 s, so the third pass plays
  // for its remaining 0.3 s.
  const double folded = 0.5 - ((1.2 - 0.5) - 0.5);
  // Where a part takes no time, the next key is next_up() of its own, the smallest double above
  // it. Two parts at the same time would otherwise claim one key of the timeline.
  const Case cases[] = {
      {"a wait, then two passes of a 0.5 s motion", {wait_part(0.3), repeat_part("SWING", 2)}, {0.0, 0.3, 0.3 + 1.0}},
      {"a part of no kind takes 0.5 s", {wait_part(0.2), part_of(0), wait_part(0.1)}, {0.0, 0.2, 0.7, 0.7 + 0.1}},
      {"a part of an upper kind takes none",
       {wait_part(0.2), part_of(0x10000), wait_part(0.1)},
       {0.0, 0.2, next_up(0.2), next_up(0.2) + 0.1}},
      {"a last holder motion without passes never ends", {wait_part(0.2), motion_part("SWING")}, {0.0, 0.2, inf}},
      {"a last part of an upper kind never ends", {part_of(0x10000)}, {0.0, inf}},
      {"a last count without a motion adds nothing", {wait_part(0.4), part_of(anime_part_t::count_flag)},
       {0.0, 0.4, next_up(0.4)}},
      {"an inner motion without passes plays once", {motion_part("SWING"), wait_part(0.1)}, {0.0, 0.5, 0.6}},
      {"an offset of 1.2 into three passes of 0.5 s skips two", {offset(repeat_part("SWING", 3), 1.2)},
       {0.0, folded}},
      {"an inner offset without passes plays the rest of one", {offset(motion_part("SWING"), 0.2), wait_part(0.1)},
       {0.0, 0.5 - 0.2, 0.5 - 0.2 + 0.1}},
      {"an offset past every pass leaves nothing", {offset(repeat_part("SWING", 2), 2.5), wait_part(0.1)},
       {0.0, next_up(0.0), next_up(0.0) + 0.1}},
      {"an unknown motion lasts no time", {repeat_part("NOTHING", 3)}, {0.0, next_up(0.0)}},
      {"a wait that is no number still keys the next part above", {wait_part(nan_value), wait_part(0.1)},
       {0.0, next_up(0.0), next_up(0.0) + 0.1}},
      {"nothing follows a part at infinity",
       {wait_part(inf), repeat_part("SWING", 1), wait_part(0.1)},
       {0.0, inf},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The holder knows SWING alone; for other names it reports a length of 0.
    recording_holder_t holder({{"SWING", 0.5}});
    const auto motion = motion_of(c.parts);
    compile_motion(*motion, &holder);
    // Compiling uses up the source, which is how a compiled motion is told from one still to be
    // compiled.
    EXPECT_EQ(motion->source, nullptr);
    EXPECT_EQ(keys_of(*motion), c.keys);
    EXPECT_EQ(motion->marks.length, c.keys.back());
    EXPECT_EQ(motion->timeline.rbegin()->second.flags == 0x80000000u, c.ends_in_marker);
    // The holder notes every call but length queries, so an empty list shows that compiling
    // started and stopped nothing.
    EXPECT_TRUE(holder.calls.empty());
  }
}

// Takes whole passes off the start offset until the offset fits in one pass or no pass is left.
// For 1.2 into 3 passes of 0.5, two are removed and about 0.2 remains with 1 pass.
TEST(MotionCompile, StartOffsetsFoldWholePassesAway) {
  struct Case {
    double offset;
    std::int32_t passes;
    double length;
    double folded_offset;
    std::int32_t folded_passes;
  };
  // A negative count comes out as 0 passes. An infinite offset, or the largest double, becomes one
  // pass length with no passes left. A length of 0, infinity or no number gives an offset of 0,
  // since no whole pass can be taken off. With 1.0e300, subtracting 0.5 changes nothing, so
  // stepping through the passes one at a time would take over two billion rounds.
  const Case cases[] = {
      {1.2, 3, 0.5, (1.2 - 0.5) - 0.5, 1},
      {2.5, 2, 0.5, 1.5, 0},
      {0.25, 3, 1.0, 0.25, 3},
      {0.25, -2, 1.0, 0.25, 0},
      {inf, 3, 0.5, 0.5, 0},
      {std::numeric_limits<double>::max(), 3, 0.5, 0.5, 0},
      {0.3, 2, 0.0, 0.0, 2},
      {0.3, -1, nan_value, 0.0, 0},
      {0.3, 2, inf, 0.0, 2},
      // The offset no longer shrinks: every pass goes at once.
      {1.0e300, std::numeric_limits<std::int32_t>::max(), 0.5, 1.0e300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " into " << c.passes << " of " << c.length);
    const velkor::puppet::folded_start_t folded = velkor::puppet::fold_start_offset(c.offset, c.passes, c.length);
    EXPECT_EQ(folded.offset, c.folded_offset);
    EXPECT_EQ(folded.passes, c.folded_passes);
  }
}

TEST(MotionCompile, AMotionWithoutPartsHasNoTimelineAndLengthZero) {
  const auto motion = motion_of({});
  // An empty list of parts and, further down, no list at all are two different states of the
  // source; both must give an empty timeline. Neither needs a holder, so null is passed.
  motion->source->parts = std::make_shared<std::vector<anime_part_t>>();
  compile_motion(*motion, nullptr);
  EXPECT_TRUE(motion->timeline.empty());
  EXPECT_EQ(motion->marks.length, 0.0);

  const auto missing = motion_of({});
  compile_motion(*missing, nullptr);
  EXPECT_TRUE(missing->timeline.empty());
  EXPECT_EQ(missing->marks.length, 0.0);
}

// D ends up strictly above H whenever it is given: 1 or 2 with H at 2 becomes next_up(2.0), while
// 3 with H at 1 stays. A D that is no number takes H itself, without the step above it.
TEST(MotionCompile, DIsRaisedAboveHAndStandsInForItWhenNotGiven) {
  struct Case {
    double H;
    double D;
    double expected;
  };
  const Case cases[] = {
      {2.0, 2.0, next_up(2.0)}, {2.0, nan_value, 2.0}, {1.0, 3.0, 3.0}, {2.0, 1.0, next_up(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.H << " D " << c.D);
    const auto motion = motion_of({wait_part(1.0)});
    motion->source->L = 0.25;
    motion->source->H = c.H;
    motion->source->D = c.D;
    motion->source->H_or_D_given = true;
    compile_motion(*motion, nullptr);
    EXPECT_EQ(motion->marks.D, c.expected);
    EXPECT_EQ(motion->marks.H, c.H);
    EXPECT_EQ(motion->marks.L, 0.25);
    EXPECT_TRUE(motion->marks.H_or_D_given);
  }
}

TEST(MotionCompile, ACompiledMotionNeverChanges) {
  recording_holder_t holder({{"SWING", 0.5}});
  const auto motion = motion_of({repeat_part("SWING", 1)});
  compile_motion(*motion, &holder);
  // The holder now reports another length, but the source went with the first compile, so the
  // second call has nothing to work from and the length stays 0.5.
  holder.lengths["SWING"] = 2.0;
  compile_motion(*motion, &holder);
  EXPECT_EQ(motion->marks.length, 0.5);
}

// One puppet of figure F in category M, with a holder that knows RUN and SWING. Names the figure
// lacks can come from the category's default figure or from the holder.
class MotionCatalogue : public ::testing::Test {
 protected:
  MotionCatalogue() {
    puppet.holder_motions = &holder;
    puppet.table = table;
    puppet.category = 'M';
    puppet.entry = &figure();
  }
  implement_t::table_entry_t& figure() { return table->categories['M']["F"]; }
  // Indexing creates the default figure if it is not there, so only tests that call this have one.
  // The last test counts the figures and relies on that.
  implement_t::table_entry_t& category_default() { return table->categories['M'][velkor::string_t()]; }

  recording_holder_t holder{{{"RUN", 0.5}, {"SWING", 0.25}}};
  std::shared_ptr<implement_t::shared_t> table = std::make_shared<implement_t::shared_t>();
  implement_t puppet{1.0f};
};

TEST_F(MotionCatalogue, AMissingNameIsSuppliedAsTheHolderMotionOncePerModeAndCached) {
  // The flag asks for the looping form. The form played once carries a pass count of 1 and has a
  // finite length; the looping form carries no count and is infinitely long, so the two need
  // separate records and caches.
  anime_inf_t& once = puppet.get_anime_inf("RUN", false);
  anime_inf_t& loop = puppet.get_anime_inf("RUN", true);
  ASSERT_NE(&once, &loop);
  // The timeline holds the one holder part and the end marker.
  ASSERT_EQ(once.timeline.size(), 2u);
  const anime_part_t& once_part = once.timeline.begin()->second;
  EXPECT_EQ(once_part.flags, anime_part_t::name_flag | anime_part_t::count_flag);
  EXPECT_EQ(once_part.count(), 1);
  EXPECT_EQ(once_part.offset, 0.0);
  EXPECT_EQ(std::string(once_part.name.c_str()), "RUN");
  EXPECT_EQ(once.marks.length, 0.5);
  EXPECT_EQ(loop.timeline.begin()->second.flags, anime_part_t::name_flag);
  EXPECT_EQ(loop.marks.length, inf);

  EXPECT_EQ(&puppet.get_anime_inf("RUN", false), &once);
  EXPECT_EQ(&puppet.get_anime_inf("RUN", true), &loop);
  EXPECT_EQ(figure().supplied_once.size(), 1u);
  EXPECT_EQ(figure().supplied_loop.size(), 1u);
  EXPECT_TRUE(figure().motions.empty());
  EXPECT_EQ(puppet.anime_length("RUN"), 0.5);

  // Every puppet of the figure shares the supplied motions.
  implement_t other(1.0f);
  // This puppet is given the entry but no holder, and still receives the very record made for the
  // first one, because the cache is kept in the entry.
  other.entry = &figure();
  EXPECT_EQ(&other.get_anime_inf("RUN", true), &loop);
}

TEST_F(MotionCatalogue, AnEmptyCacheSlotIsSuppliedAfresh) {
  // A key whose pointer is null must count as missing; taking the key's presence as a hit would
  // dereference null.
  figure().supplied_once["RUN"] = nullptr;
  const anime_inf_t& once = puppet.get_anime_inf("RUN", false);
  EXPECT_EQ(figure().supplied_once["RUN"].get(), &once);
  EXPECT_EQ(once.marks.length, 0.5);
}

TEST_F(MotionCatalogue, TheFiguresOwnMotionComesFirst) {
  figure().motions["RUN"] = motion_of({wait_part(0.75)});
  category_default().motions["RUN"] = motion_of({wait_part(2.0)});
  // RUN exists in three places: the figure with 0.75 s, the default figure with 2.0 s and the
  // holder with 0.5 s. The figure's record wins even when the looping form is asked for.
  EXPECT_EQ(&puppet.get_anime_inf("RUN", true), figure().motions["RUN"].get());
  EXPECT_EQ(puppet.anime_length("RUN"), 0.75);
  EXPECT_TRUE(figure().supplied_loop.empty());
}

TEST_F(MotionCatalogue, MotionsWithoutPartsBorrowThoseOfTheUncompiledDefaultFigure) {
  // One record stands under two names of the default figure. HIT meets a figure record without
  // parts, DANCE meets no figure record at all.
  const auto lent = motion_of({wait_part(0.4)});
  category_default().motions["HIT"] = lent;
  category_default().motions["DANCE"] = lent;
  auto own = motion_of({});  // events or marks only
  std::vector<std::string> fired;
  own->events.emplace(0.1, std::make_unique<noting_event_t>(fired, "hit"));
  figure().motions["HIT"] = own;

  anime_inf_t& hit = puppet.get_anime_inf("HIT", false);
  EXPECT_EQ(&hit, own.get());
  // The record keeps its own event and takes only the parts from the default, whose wait of 0.4 s
  // gives the length.
  EXPECT_EQ(hit.marks.length, 0.4);
  EXPECT_EQ(hit.events.size(), 1u);
  // The lender stays as it was, sharing its parts.
  ASSERT_TRUE(lent->source);
  // The borrower held the parts only until it was compiled and dropped its source, so the lender
  // is again their sole owner.
  EXPECT_EQ(lent->source->parts.use_count(), 1);

  // A name only the default figure knows gets a record of the figure's own.
  anime_inf_t& dance = puppet.get_anime_inf("DANCE", true);
  EXPECT_EQ(&dance, figure().motions["DANCE"].get());
  EXPECT_NE(&dance, lent.get());
  EXPECT_EQ(dance.marks.length, 0.4);

  // Once compiled, the default lends nothing: a figure whose motion has no parts plays none.
  implement_t default_puppet(1.0f);
  default_puppet.table = table;
  default_puppet.category = 'M';
  default_puppet.entry = &category_default();
  // Asking the default figure for its length compiles the shared record, which drops the source
  // that others could borrow from. Figure G comes after that and finds no parts.
  EXPECT_EQ(default_puppet.anime_length("HIT"), 0.4);
  auto& late = table->categories['M']["G"];
  late.motions["HIT"] = motion_of({});
  implement_t late_puppet(1.0f);
  late_puppet.table = table;
  late_puppet.category = 'M';
  late_puppet.entry = &late;
  EXPECT_EQ(&late_puppet.get_anime_inf("HIT", false), late.motions["HIT"].get());
  EXPECT_EQ(late_puppet.anime_length("HIT"), 0.0);
}

TEST_F(MotionCatalogue, APartlessMotionWithNothingToBorrowHasLengthZero) {
  figure().motions["HIT"] = motion_of({});
  const anime_inf_t& hit = puppet.get_anime_inf("HIT", false);
  EXPECT_EQ(&hit, figure().motions["HIT"].get());
  EXPECT_TRUE(hit.timeline.empty());
  EXPECT_EQ(hit.marks.length, 0.0);
  // A record in the figure settles the lookup even when it has no parts, so no holder motion is
  // supplied in its place.
  EXPECT_TRUE(figure().supplied_once.empty());
}

TEST_F(MotionCatalogue, LookupsAddNoFigureOrCategoryToTheTable) {
  // The table has no category S. The lookup has to search without indexing, which would insert an
  // empty category; the next checks count what is there.
  puppet.category = 'S';
  puppet.get_anime_inf("RUN", false);
  EXPECT_EQ(table->categories.count('S'), 0u);
  EXPECT_EQ(table->categories['M'].size(), 1u);

  // A puppet of a figure the table lacks still gets its motions, supplied to itself.
  implement_t unlisted(1.0f);
  unlisted.holder_motions = &holder;
  const anime_inf_t& run = unlisted.get_anime_inf("RUN", false);
  EXPECT_EQ(run.marks.length, 0.5);
  EXPECT_EQ(&unlisted.get_anime_inf("RUN", false), &run);
}

}  // namespace
