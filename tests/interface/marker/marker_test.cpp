// Floor markers: what lights them by kind, sight and display flags, the watcher that lights a
// unit once its hide handles are gone, and the revealed set.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "interface/marker/marker_place.h"
#include "interface/marker/marker_sight.h"
#include "interface/marker/marker_update.h"
#include "tests/interface/fade/fade_fixture.h"

namespace {

using namespace fade_test;
using velkor::Interface::markers_blind;

// A marker is lit by its kind's display flag, by being in sight, or by having been revealed
// earlier, and update_marker works this out from the marker and the view. Kinds 1 to 6 in sight
// are also revealed, which adds the unit to the view's set. A hidden or blind marker gets a
// watcher instead, which lights it in a later frame once its hide handle is gone. The tests set
// flags and sight by hand, so they call update_marker themselves before reading the result.
class MarkerTest : public FadeFixture {
 protected:
  void TearDown() override {
    // The switch is shared by all tests, so it is cleared here to keep a blind test from affecting
    // the next one.
    markers_blind() = false;
    FadeFixture::TearDown();
  }
};

TEST_F(MarkerTest, KindsAreLitBySightAndByTheirDisplayFlag) {
  struct Case {
    std::int32_t kind;
    std::int32_t bit;
    bool revealed_in_sight;
  };
  // Kinds 5 and 6 share a flag, as do 7 and 12. Kinds 14 and -1 have none, so for them sight is
  // the only thing that lights the marker.
  const Case cases[] = {{1, 0x04, true},  {2, 0x20, true},  {3, 0x10, true},  {4, 0x08, true},
                        {5, 0x40, true},  {6, 0x40, true},  {7, 0x02, false}, {12, 0x02, false},
                        {14, 0x00, false}, {-1, 0x00, false}};
  // Each case gets a unit of its own, so an id revealed by one case cannot satisfy the check of
  // another.
  std::int32_t unit = 100;
  for (const Case& c : cases) {
    const auto actor = AddWith(++unit, c.kind, false);
    velkor::Interface::marker_t& marker = actor->marker;
    EXPECT_EQ(velkor::Interface::marker_display_bit(c.kind), c.bit) << c.kind;
    // No flag, all flags, and all but the kind's own: for kind 1 the last is 0x7a, which leaves it
    // dark.
    for (std::int32_t flags : {0, 0x7e, 0x7e & ~c.bit}) {
      view_->display_flags = flags;
      velkor::Interface::update_marker(marker, *view_);
      EXPECT_EQ(marker.lit, (flags & c.bit) != 0) << c.kind << " flags " << flags;
    }
    // With the flags off, what lights the marker from here on is sight or an earlier reveal.
    view_->display_flags = 0;
    marker.in_sight = true;
    velkor::Interface::update_marker(marker, *view_);
    EXPECT_TRUE(marker.lit) << c.kind;
    EXPECT_EQ(marker.revealed, c.revealed_in_sight) << c.kind;
    EXPECT_EQ(view_->revealed.contains(unit), c.revealed_in_sight) << c.kind;
    marker.in_sight = false;
    velkor::Interface::update_marker(marker, *view_);
    EXPECT_EQ(marker.lit, c.revealed_in_sight) << c.kind << ": out of sight only the revealed stay lit";
  }
}

TEST_F(MarkerTest, KindZeroIsNeverLitAndKindThirteenAlways) {
  const auto none = AddWith(1, 0, false);
  none->marker.in_sight = true;
  // Neither sight nor a full set of flags lights kind 0.
  view_->display_flags = 0x7f;
  velkor::Interface::update_marker(none->marker, *view_);
  EXPECT_FALSE(none->marker.lit);

  const auto always = AddWith(2, 13, false);
  EXPECT_TRUE(always->marker.revealed);
  // Reset puts the light out but leaves kind 13 revealed, so the next update lights it again
  // without flags or sight.
  velkor::Interface::reset_marker(always->marker, *view_);
  EXPECT_FALSE(always->marker.lit);
  EXPECT_TRUE(always->marker.revealed);
  view_->display_flags = 0;
  velkor::Interface::update_marker(always->marker, *view_);
  EXPECT_TRUE(always->marker.lit);
}

TEST_F(MarkerTest, AWatcherLightsAndRevealsOnceTheHideHandleIsGone) {
  const auto actor = AddWith(7, 2, false);
  actor->marker.in_sight = true;
  // Hiding lasts as long as this handle lives. The marker does not keep it alive, so resetting it
  // here ends the hiding.
  auto handle = std::make_shared<int>(1);
  velkor::Interface::hide_marker(*actor, handle);
  EXPECT_FALSE(actor->marker.lit);
  EXPECT_FALSE(actor->marker.watcher.expired());
  // 0x20 is the flag of kind 2. It lights the marker but does not reveal it, and the watcher
  // stays.
  view_->display_flags = 0x20;
  velkor::Interface::update_marker(actor->marker, *view_);
  EXPECT_TRUE(actor->marker.lit) << "the display flag lights it while hidden";
  EXPECT_FALSE(actor->marker.revealed);

  view_->display_flags = 0;
  velkor::Interface::update_marker(actor->marker, *view_);
  Frame(0.1);
  EXPECT_FALSE(actor->marker.lit) << "the watcher waits while the handle lives";
  ASSERT_FALSE(actor->marker.watcher.expired());

  // With the switch on, sight alone would light nothing. The watcher's update gets past it and
  // leaves it on afterwards.
  markers_blind() = true;
  handle.reset();
  // The second argument makes this a paused frame; the watcher still does its work in it.
  Frame(0.1, false);
  EXPECT_TRUE(actor->marker.lit) << "even blind and in a paused frame";
  EXPECT_TRUE(actor->marker.revealed);
  EXPECT_TRUE(view_->revealed.contains(7));
  EXPECT_TRUE(markers_blind()) << "the switch comes back";
  EXPECT_TRUE(actor->marker.watcher.expired());

  actor->marker.in_sight = false;
  velkor::Interface::update_marker(actor->marker, *view_);
  EXPECT_TRUE(actor->marker.lit) << "revealed units stay lit out of sight";
}

TEST_F(MarkerTest, BlindSightLightsByTheFlagsOnlyAndStartsAWatcher) {
  const auto actor = AddWith(7, 4, false);
  actor->marker.in_sight = true;
  // Sight counts for nothing while blind, so only flag 0x08 of kind 4 lights the marker. A watcher
  // starts although there is no hide handle.
  markers_blind() = true;
  view_->display_flags = 0x08;
  velkor::Interface::update_marker(actor->marker, *view_);
  EXPECT_TRUE(actor->marker.lit);
  EXPECT_FALSE(actor->marker.revealed);
  EXPECT_FALSE(actor->marker.watcher.expired());
  view_->display_flags = 0;
  velkor::Interface::update_marker(actor->marker, *view_);
  EXPECT_FALSE(actor->marker.lit);
}

TEST_F(MarkerTest, AWatcherEndsWithItsActorWithoutUpdating) {
  auto actor = AddWith(7, 2, false);
  actor->marker.in_sight = true;
  auto handle = std::make_shared<int>(1);
  velkor::Interface::hide_marker(*actor, handle);
  const std::size_t owned = core_->owned->size();
  // The view's list and the test's own pointer both have to let go before the actor is really
  // gone.
  view_->actors.clear();
  actor.reset();
  handle.reset();
  Frame(0.1);
  // The watcher is the one entry that leaves. The handle is gone too, but with no actor left
  // nothing is revealed.
  EXPECT_EQ(core_->owned->size(), owned - 1);
  EXPECT_TRUE(view_->revealed.empty());
}

TEST_F(MarkerTest, ResetTakesARevealedUnitOutOfTheSet) {
  const auto actor = AddWith(9, 3, false);
  actor->marker.in_sight = true;
  velkor::Interface::update_marker(actor->marker, *view_);
  ASSERT_TRUE(view_->revealed.contains(9));
  // Marks the record as current, to show that taking the unit out of the set makes it stale again.
  view_->record_valid = 1;
  velkor::Interface::reset_marker(actor->marker, *view_);
  EXPECT_FALSE(actor->marker.lit);
  EXPECT_FALSE(actor->marker.revealed);
  EXPECT_FALSE(view_->revealed.contains(9));
  EXPECT_EQ(view_->record_valid, 0);
}

TEST_F(MarkerTest, SightRebuildsTheRevealedSetFromWhatIsInSightNow) {
  const auto seen = AddWith(1, 1, false);
  const auto gone = AddWith(2, 2, false);
  const auto object = AddWith(3, 9, false);
  // Kind 9 is lit by sight but not revealed, so unit 3 stays out of the set.
  velkor::Interface::apply_sight(*view_, {1, 2, 3}, false);
  EXPECT_EQ(view_->revealed, (std::set<std::int32_t>{1, 2}));
  EXPECT_TRUE(object->marker.lit);

  // The set is built anew from the ids in sight. Unit 2 drops out of it but keeps its own revealed
  // mark and stays lit, while unit 3 has no such mark and goes dark.
  velkor::Interface::apply_sight(*view_, {1}, false);
  EXPECT_EQ(view_->revealed, (std::set<std::int32_t>{1}));
  EXPECT_TRUE(gone->marker.lit) << "its marker stays revealed; only the saved set forgets it";
  EXPECT_FALSE(object->marker.lit);
  EXPECT_FALSE(object->marker.in_sight);
  EXPECT_EQ(view_->record_valid, 0);

  // The list replaces the earlier sight: unit 1 is not in it and loses its mark.
  velkor::Interface::mark_in_sight(*view_, {3});
  EXPECT_FALSE(seen->marker.in_sight);
  EXPECT_TRUE(object->marker.in_sight);
  EXPECT_TRUE(object->marker.lit);
}

TEST_F(MarkerTest, ACellIsLookedUpOnlyWhenItChanges) {
  const auto actor = AddWith(1, 1, false);
  const std::int32_t same[2] = {actor->marker.cell[0], actor->marker.cell[1]};
  // A planted value: getting it back proves that the unchanged cell caused no new lookup.
  actor->marker.room = 4;
  EXPECT_EQ(velkor::Interface::set_cell(*actor, same), 4) << "the cached room";
  const std::int32_t other[2] = {same[0], same[1] + 1};
  EXPECT_EQ(velkor::Interface::set_cell(*actor, other), -1) << "no floor: in no room";
  EXPECT_EQ(actor->marker.cell[1], other[1]);
}

TEST_F(MarkerTest, TheRadarPointIsTheNewestLiveAnchorElseTheDisplayPoint) {
  const auto actor = AddWith(1, 1, false);
  auto older = std::make_shared<D3DXVECTOR3>(1.0f, 2.0f, 3.0f);
  auto newer = std::make_shared<D3DXVECTOR3>(4.0f, 5.0f, 6.0f);
  // The list holds weak references with the newest last, so the search goes from the back.
  actor->anchors = {older, newer};
  EXPECT_EQ(velkor::Interface::radar_point(*actor).x, 4.0f);
  // The expired entry is removed as the search passes it, which leaves one anchor in the list.
  newer.reset();
  EXPECT_EQ(velkor::Interface::radar_point(*actor).x, 1.0f);
  EXPECT_EQ(actor->anchors.size(), 1u);
  older.reset();
  EXPECT_EQ(velkor::Interface::radar_point(*actor).x, actor->display_point().x);
}

}  // namespace
