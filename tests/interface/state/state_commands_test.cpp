// The facade's actor state commands: motions and their keep list, faces, kept objects, marker
// handles, the footer hold, the marker switches, accessories, motion stops and the effect pre-roll.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "interface/actor/motion_table.h"
#include "interface/aura/aura.h"
#include "interface/aura/aura_pre_roll.h"
#include "interface/footer/footer_lists.h"
#include "interface/marker/marker_update.h"
#include "interface/state/anime.h"
#include "interface/state/prewarm_effects.h"
#include "puppet/player.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"
#include "tests/interface/state/state_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace state_test;

// A kind for which the motion table has a motion; the next number, 112, serves below as one that
// has none.
constexpr std::uint32_t kRunKind = 111;

class StateCommands : public StateFixture {
 protected:
  // What the watchers of motions in the core hold.
  std::vector<std::weak_ptr<void>> WatchedMotions() const {
    // Weak handles, so that looking at the watched motions does not keep them alive and a test can
    // see them expire.
    std::vector<std::weak_ptr<void>> held;
    for (const auto& node : core_->owned->nodes) {
      if (const auto* watcher = dynamic_cast<const velkor::Interface::motion_watcher_t*>(node.get())) {
        held.push_back(watcher->motion);
      }
    }
    return held;
  }
  // How many watchers of motions the core holds, without a list of them.
  std::size_t Watchers() const {
    // Walks the nodes without building a vector, which lets the allocation test call it while the
    // heap is being counted.
    std::size_t count = 0;
    for (const auto& node : core_->owned->nodes) {
      if (dynamic_cast<const velkor::Interface::motion_watcher_t*>(node.get()) != nullptr) ++count;
    }
    return count;
  }
};

TEST_F(StateCommands, AMotionByKindLastsWhileItsWatchLives) {
  const auto actor = AddToFacade(5);
  auto watch = std::make_shared<int>(1);
  auto keep = std::make_shared<int>(2);
  // Two lifetimes are at work: the actor's list holds `keep`, while a watcher node in the core
  // holds the motion itself for as long as `watch` lives.
  facade_->anime(Queue(), 5, kRunKind, watch, true, keep);
  ASSERT_EQ(actor->motions.size(), 1u);
  EXPECT_EQ(actor->motions[0], keep);
  const std::vector<std::weak_ptr<void>> held = WatchedMotions();
  ASSERT_EQ(held.size(), 1u);
  Frame();
  EXPECT_FALSE(held[0].expired()) << "the watcher holds the motion";
  watch.reset();
  // The watch is already gone, but the watcher acts in frames whose game time runs, so the motion
  // outlasts this one and goes in the next.
  Frame(0.1, false);
  EXPECT_FALSE(held[0].expired()) << "released in a frame whose time runs";
  Frame();
  EXPECT_TRUE(held[0].expired());
  EXPECT_TRUE(WatchedMotions().empty());
}

TEST_F(StateCommands, NoMotionStillReplacesTheKeepList) {
  const auto actor = AddToFacade(5);
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> first_watch = first;
  // Moved in, so the actor's list is the sole owner and the weak handle expires as soon as the
  // list is replaced.
  actor->motions.push_back(std::move(first));
  const auto watch = std::make_shared<int>(0);
  const struct {
    std::uint32_t kind;
    bool watched;
  } cases[] = {{500, true}, {112, true}, {0, true}, {kRunKind, false}};
  for (const auto& c : cases) {
    auto keep = std::make_shared<int>(3);
    std::weak_ptr<const void> given;
    if (c.watched) given = watch;
    facade_->anime(Queue(), 5, c.kind, given, false, keep);
    EXPECT_TRUE(WatchedMotions().empty()) << c.kind;
    ASSERT_EQ(actor->motions.size(), 1u);
    EXPECT_EQ(actor->motions[0], keep);
  }
  EXPECT_TRUE(first_watch.expired()) << "the earlier motion's keep handle went";
  facade_->anime(Queue(), 5, "ATTACK", false, nullptr, 0, 0, 0.0);
  EXPECT_TRUE(actor->motions.empty()) << "an empty keep handle is not kept";
}

TEST_F(StateCommands, AFigureWithoutFacesLeavesNoFaceRequest) {
  const auto actor = AddToFacade(5);
  actor->face = std::make_shared<int>(4);
  facade_->change_face(Queue(), 5, 3);
  EXPECT_EQ(actor->face, nullptr);
}

TEST_F(StateCommands, AttachedObjectsLiveWithTheActor) {
  auto actor = AddToFacade(5);
  auto object = std::make_shared<int>(1);
  std::weak_ptr<int> watch = object;
  // Moved in, so the actor becomes the only owner; the null object after it is ignored and adds no
  // entry.
  facade_->attach(Queue(), 5, std::move(object));
  facade_->attach(Queue(), 5, nullptr);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(actor->keep_alive.size(), 1u);
  std::weak_ptr<actor_t> gone = actor;
  // The test's own reference has to go first, or erasing the actor from the view could not free it
  // and its attached object.
  actor.reset();
  facade_->erase_actor(Queue(), 5);
  Frame();
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(watch.expired());
}

TEST_F(StateCommands, MarkerWatchHandlesDropExpiredOnesAtTheEnd) {
  const auto actor = AddToFacade(5);
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  facade_->watch_marker(Queue(), 5, first);
  facade_->watch_marker(Queue(), 5, second);
  second.reset();
  // `second` is empty by now, so this call adds nothing, and it does not tidy the list either: the
  // two entries counted are `first` and the expired one. Taking the live `third` then drops the
  // expired entry, leaving `first` and `third` in that order.
  facade_->watch_marker(Queue(), 5, second);
  EXPECT_EQ(actor->marker.watch_list.size(), 2u) << "an expired handle is not taken";
  auto third = std::make_shared<int>(3);
  facade_->watch_marker(Queue(), 5, third);
  ASSERT_EQ(actor->marker.watch_list.size(), 2u);
  EXPECT_EQ(actor->marker.watch_list[0].lock(), first);
  EXPECT_EQ(actor->marker.watch_list[1].lock(), third);
}

TEST_F(StateCommands, AnExpiredFooterHoldChangesNothing) {
  AddToFacade(5);
  // The list is shared by the whole program, so the test compares with the size it found and does
  // not assume an empty list.
  const std::size_t before = velkor::Interface::footer_hold_list().size();
  facade_->hold_footers(Queue(), std::weak_ptr<const void>());
  EXPECT_EQ(velkor::Interface::footer_hold_list().size(), before);
  auto hold = std::make_shared<int>(1);
  facade_->hold_footers(Queue(), hold);
  EXPECT_FALSE(velkor::Interface::footer_hold_list().back().expired());
  hold.reset();
  velkor::Interface::holds_live_handle(velkor::Interface::footer_hold_list());
}

TEST_F(StateCommands, TheMarkerSwitchesAndTheRadarFollowTheDisplayFlag) {
  // The switch is global; its value is kept here and put back once both settings have been tried.
  const bool blind = velkor::Interface::markers_blind();
  facade_->marker_blind(Queue(), true);
  EXPECT_TRUE(velkor::Interface::markers_blind());
  facade_->marker_blind(Queue(), false);
  EXPECT_FALSE(velkor::Interface::markers_blind());
  velkor::Interface::markers_blind() = blind;

  // Raising the flag takes effect without force, and clearing it takes effect with force, so in
  // both calls the radar ends up as the flag says.
  facade_->view->display_flags = 1;
  facade_->update_markers(Queue(), false);
  EXPECT_TRUE(facade_->view->radar_revealed);
  facade_->view->display_flags = 0;
  facade_->update_markers(Queue(), true);
  EXPECT_FALSE(facade_->view->radar_revealed);
}

// Every action of a turn tells the markers which units are in sight: the serials may come in
// any order, and once a turn's worth has been told the next asks the heap for nothing.
TEST_F(StateCommands, MarkersInSightFollowEachListAndAWarmListAllocatesNothing) {
  const auto first = AddToFacade(5);
  const auto second = AddToFacade(9);
  const auto third = AddToFacade(12);
  struct case_t {
    std::vector<std::int32_t> serials;
    bool first, second, third;
  };
  // The cases cover an unsorted list, a single serial, an empty list that puts all three out of
  // sight, and a list with a repeated serial and one, 77, that has no actor.
  const case_t cases[] = {
      {{12, 5}, true, false, true},
      {{9}, false, true, false},
      {{}, false, false, false},
      {{9, 77, 5, 9}, true, true, false},
  };
  std::vector<std::int32_t> serials;
  // Room for more than the longest case of four, so refilling the list for each case does not
  // allocate.
  serials.reserve(8);
  const auto tell = [&](const case_t& c) {
    serials.assign(c.serials.begin(), c.serials.end());
    // Counting starts after the list is filled and is read before the checks, so the count covers
    // the marker command and its queue access alone.
    const test_support::AllocationCount allocations;
    facade_->marker(Queue(), serials);
    const long count = allocations.count();
    EXPECT_EQ(first->marker.in_sight, c.first);
    EXPECT_EQ(second->marker.in_sight, c.second);
    EXPECT_EQ(third->marker.in_sight, c.third);
    return count;
  };
  // The first round warms up whatever the command keeps and its counts are ignored; the second
  // must cost nothing. The sight flags are checked in both.
  for (const case_t& c : cases) tell(c);
  for (const case_t& c : cases) EXPECT_EQ(tell(c), 0) << c.serials.size() << " serials";
}

TEST_F(StateCommands, MissingRecordsActorsAndMotionsChangeNothing) {
  // Each call fails on one thing: the record, the actor or the slot. The returned command is then
  // already finished, so nothing chained after it would be held up.
  const auto actor = AddToFacade(5);
  EXPECT_TRUE(facade_->set_accessory(Queue(), 5, 0, 0x21000999)->finished) << "no record";
  EXPECT_TRUE(facade_->set_accessory(Queue(), 77, 0, kRace)->finished) << "no actor";
  EXPECT_TRUE(facade_->set_accessory(Queue(), 5, -1, kRace)->finished) << "no slot";
  EXPECT_EQ(actor->puppet->get()->accessories, nullptr);
  facade_->stop_motion(Queue(), 5);
  EXPECT_EQ(actor->puppet->get()->player, nullptr) << "no direct motion to stop";
}

class CountingAura : public velkor::Interface::aura_i {
 public:
  // Adds up the time it is given, so the test can check the total whatever the number and size of
  // the steps.
  void tick(double dt) override { seconds += dt; }
  double seconds = 0.0;
};

class AgeingEffect : public efEffect::CEffect {
 public:
  explicit AgeingEffect(std::uint32_t groups) : CEffect(0, groups, 0xFFFFFFFFu, 0.0, efEffect::kRegisterAppend) {}
  bool Update(double dt) override {
    // `age` grows by the time the effect update hands over, so an age of 0 means that the effect
    // was left out of it or was given steps of 0.
    age += dt;
    return true;
  }
  double age = 0.0;
};

TEST_F(StateCommands, ThePreRollGivesAttachedEffectsNoTimeAndAdvancesAuras) {
  const bool inherit = efEffect::EffectInheritFlag;
  efEffect::EffectInheritFlag = false;
  const std::uint32_t mask = efEffect::EffectUpdateMask;
  // A recognisable value, so the check after the pre-roll proves that the caller's mask was
  // restored and not some default.
  efEffect::EffectUpdateMask = 0x5u;
  const auto aura = std::make_shared<CountingAura>();
  velkor::Interface::add_pre_roll_aura(aura);
  {
    // This aura dies at the end of the block, leaving an expired handle in the list; the pre-roll
    // must pass over it and clear it out.
    auto gone = std::make_shared<CountingAura>();
    velkor::Interface::add_pre_roll_aura(gone);
  }
  auto base = std::make_unique<AgeingEffect>(efEffect::kEffectBaseGroup);
  auto attached = std::make_unique<AgeingEffect>(efEffect::kEffectAttachedGroup);
  velkor::Interface::prewarm_effects();
  // The pre-roll covers one second in total; the tolerance allows for the rounding of summed
  // steps.
  EXPECT_NEAR(aura->seconds, 1.0, 1e-12);
  EXPECT_GT(base->age, 0.9) << "the base group runs on";
  EXPECT_EQ(attached->age, 0.0);
  EXPECT_EQ(efEffect::EffectUpdateMask, 0x5u) << "the mask in force comes back";
  for (const auto& entry : velkor::Interface::aura_pre_roll_list()) EXPECT_FALSE(entry.expired());
  base.reset();
  attached.reset();
  // The list and the two settings restored below are global, so they are put back for the tests
  // that follow; the effects are destroyed before the original mask returns.
  velkor::Interface::aura_pre_roll_list().clear();
  efEffect::EffectUpdateMask = mask;
  efEffect::EffectInheritFlag = inherit;
}

// Every action of a turn asks its units' figures for motions, by kind (watched or not) and by
// name, and shows their footers: once a turn's worth has been asked, the next asks the heap for
// nothing.
TEST_F(StateCommands, AWarmTurnOfMotionAndFooterCommandsAllocatesNothing) {
  const auto actor = AddToFacade(5);
  auto keep = std::make_shared<int>(2);
  // Looked up and copied before counting starts, so that building the name is not charged to the
  // turn.
  const velkor::string_t run = velkor::Interface::motion_of(kRunKind).name;
  std::vector<std::shared_ptr<int>> watches;
  // One watch for each turn, two to warm up and three counted, made ahead because make_shared
  // allocates. Calling `turn` more often than that would index past the end.
  for (int i = 0; i < 5; ++i) watches.push_back(std::make_shared<int>(i));
  int turns = 0;
  const auto turn = [&] {
    // A reference, so the reset below releases the sole owner in the vector and the watcher sees
    // its watch expire.
    std::shared_ptr<int>& watch = watches[turns++];
    facade_->anime(Queue(), 5, kRunKind, watch, true, keep);
    Frame();
    EXPECT_EQ(Watchers(), 1u);
    watch.reset();
    Frame();
    EXPECT_EQ(Watchers(), 0u) << "the motion goes with its watch";
    facade_->anime(Queue(), 5, kRunKind, std::weak_ptr<const void>(), false, keep);
    facade_->anime_timed(Queue(), 5, kRunKind, 0.5);
    facade_->footer_hp(Queue(), 5, 0, 10.0, 4.0);
    // Unit 77 has no actor; the path that finds nothing must not allocate either.
    facade_->anime(Queue(), 77, kRunKind, std::weak_ptr<const void>(), false, keep);
    // The name is short enough for the string's internal buffer in the common standard libraries,
    // so this temporary needs no heap.
    facade_->anime(Queue(), 5, std::string("ATTACK"), false, keep, 0, 0, 0.0);
    // What a watched motion by kind asks of the figure.
    auto passive = actor->puppet->add_passive(run, static_cast<std::int32_t>(kRunKind), false, true, 0, 0);
    Frame();
    // Released within the turn and followed by a frame, so that each turn starts from the same
    // state and reuses what the one before gave back.
    passive.reset();
    Frame();
  };
  turn();
  turn();
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 3; ++i) turn();
  EXPECT_EQ(allocations.count(), 0);
  // However many motions a turn asks for, each request replaces the keep list, so a single handle
  // is left.
  ASSERT_EQ(actor->motions.size(), 1u);
  EXPECT_EQ(actor->motions[0], keep);
}

}  // namespace
