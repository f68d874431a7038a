// Actors entering, leaving and hiding during an action, run on the chains of the recording view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/called_units.h"
#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/items/drop_orders.h"
#include "battle/act/orders/actors/erase_actor.h"
#include "battle/core/recording_view.h"
#include "tests/battle/act/suborder_chains_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;
using velkor::battle::grid_rect_t;

// Builds the tail of an expected line, in the same six decimals that the played lines use.
std::string At(double seconds) { return " @" + std::to_string(seconds); }

// Moment i is at 1 + i / 2 seconds: moment 1 at 1.5, moment 6 at 4.0.
class AppearanceSuborderTest : public act_test::SuborderChainsTest {
 protected:
  // Starts the chains and drives both of them in turn for eight frames without letting time pass.
  // Commands lie one behind another, some behind commands that others must finish first, so a
  // single frame would not bring them all into the log.
  void StartAndSettle() {
    Start();
    for (int frame = 0; frame < 8; ++frame) {
      view.first_driver().drive(0.0);
      view.second_driver().drive(0.0);
    }
  }
};

// The hold is released before the first erase. A smoke value other than zero puts a puff with that
// value before each erase, as with 2 in the second case. The late flag moves the whole sequence
// from moment 1 at 1.5 to moment 6 at 4.0.
TEST_F(AppearanceSuborderTest, ErasingManyDropsTheHoldFirstAndPuffsBeforeEachErase) {
  struct case_t {
    std::uint8_t late;
    std::int32_t smoke;
    std::vector<std::string> expected;
  };
  const case_t cases[] = {
      {0, 0, {"release 0" + At(1.5), "erase_actor 4" + At(1.5), "erase_actor 5" + At(1.5), "erase_actor 6" + At(1.5)}},
      {1, 2,
       {"release 0" + At(4.0), "vanish_puff 4 2.000000" + At(4.0), "erase_actor 4" + At(4.0),
        "vanish_puff 5 2.000000" + At(4.0), "erase_actor 5" + At(4.0), "vanish_puff 6 2.000000" + At(4.0),
        "erase_actor 6" + At(4.0)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.smoke);
    Fresh();
    auto hold = std::make_shared<int>(0);
    act::erase_actors_t erase;
    erase.targets = {4, 5, 6};
    erase.hold = hold;
    erase.flag = c.late;
    erase.value = c.smoke;
    Run(erase);
    EXPECT_FALSE(erase.hold) << "the hold goes to the release command";
    // The weak pointer follows the hold through its handover. After the test's own reset the
    // release command is its last owner, so it must still be alive before the chains start and
    // gone once they have settled.
    const std::weak_ptr<int> watched = hold;
    hold.reset();
    EXPECT_FALSE(watched.expired());
    StartAndSettle();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(PlayedLines(), c.expected);
  }
}

// Zero, a negative fade and NaN give a plain erase, and late picks moment 6. The figure after @ is
// the length of the wait a command came behind, not a running total. With a fade of 0.5, the hide
// follows the wait of 1.5 and the erase follows the fade's own wait, so it reads 0.5.
TEST_F(AppearanceSuborderTest, OneErasedActorFadesOnlyForAPositiveTime) {
  struct case_t {
    double fade;
    bool late;
    std::vector<std::string> expected;
  };
  const double nan = std::nan("");
  const case_t cases[] = {
      {0.0, false, {"erase_actor 7" + At(1.5)}},
      {-1.0, true, {"erase_actor 7" + At(4.0)}},
      {nan, false, {"erase_actor 7" + At(1.5)}},
      {0.5, false,
       {"hide 7 1.000000 0.000000 0.000000 -1.000000 0.000000" + At(1.5), "erase_actor 7" + At(0.5),
        "release 0" + At(0.5)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.fade);
    Fresh();
    act::erase_actor_t erase(7, c.fade, c.late);
    Run(erase);
    StartAndSettle();
    EXPECT_EQ(PlayedLines(), c.expected);
  }
}

// The view builds an actor from the unit as it stands when the add-actor command is made.
class StandingView : public velkor::Interface::recording_view_t {
 public:
  using recording_view_t::recording_view_t;
  using recording_view_t::add_actor;
  // Notes the unit's place at the moment the command is made, before the base class records it.
  // That catches an area that is put on the unit for the call and taken off again. The using
  // declaration above keeps the base's other add_actor overloads visible, which this override
  // would otherwise hide.
  command_t add_actor(where_t& where, std::int32_t serial) override {
    if (unit != nullptr) built_at.push_back({unit->area, unit->dir});
    return recording_view_t::add_actor(where, serial);
  }
  struct standing_t {
    grid_rect_t area;
    std::int32_t dir;
  };
  // Not owned: the test must keep the unit alive while the view uses it. With a null pointer no
  // place is noted.
  const velkor::battle::unit::unit_t* unit = nullptr;
  std::vector<standing_t> built_at;
};

class AddActorSuborderTest : public AppearanceSuborderTest {
 protected:
  // The arrival has 30 of 50 HP, one condition mark and one second mark, so the closing footer and
  // conditions have something to show. The hold is moved in, which leaves the order as its owner
  // unless the caller kept a copy.
  std::shared_ptr<act::add_actor_t> MakeArrival(std::int32_t entry, std::shared_ptr<void> hold) {
    return act::make_add_actor(unit_, unit_->serial, 30.0, 50.0, {0x24000003}, {{771, 1.0f, 2.0f}}, entry, 1,
                               std::move(hold));
  }
  std::vector<std::string> PlayedWithoutUnits() const {
    std::vector<std::string> out;
    for (const velkor::Interface::played_command_t& command : view.play_log)
      if (command.operation != "wait_time") out.push_back(command.operation);
    return out;
  }

  velkor::info::unitinf_t info_ = battle_test::UnitInfo(0x21000001, 1);
  std::int32_t counter_ = 0x20000000;
  // Made from info_ and counter_, so it has to be declared after them: members are initialised in
  // the order of their declaration.
  std::shared_ptr<battle_test::TestUnit> unit_ = battle_test::MakeUnit(nullptr, info_, {3, 4}, counter_);
};

// Entry 1 drops the actor in, 2 and 3 play an effect and wait 0.2 before adding it, 4 adds it
// hidden for a second, and 5 plays a motion. Entry 9 has no sequence of its own and simply adds
// the actor. The place of the release differs too: entry 1 lets go after setting the height,
// entries 2 and 3 before their wait.
TEST_F(AddActorSuborderTest, EachEntryStyleHasItsOwnSequenceAndAlwaysEndsWithFooterAndConditions) {
  struct case_t {
    std::int32_t entry;
    std::vector<std::string> expected;
    bool releases_hold;
  };
  // Waits are left out but for the ones the entry makes of its own.
  const case_t cases[] = {
      {1, {"add_actor", "set_height", "release", "subside", "play_effect 41", "footer_hp", "conditions"}, true},
      {2, {"play_effect 35", "release", "wait 0.2", "add_actor", "footer_hp", "conditions"}, true},
      {3, {"play_effect 32", "release", "wait 0.2", "add_actor", "footer_hp", "conditions"}, true},
      {5, {"add_actor", "play_motion 5 ENTRY", "footer_hp", "conditions"}, false},
      {4, {"release", "add_actor", "hide", "wait 1.0", "release", "footer_hp", "conditions"}, true},
      {9, {"release", "add_actor", "footer_hp", "conditions"}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.entry);
    Fresh();
    auto hold = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = hold;
    // Moving the hold leaves the test with the weak pointer alone, so watched tells when the
    // order's side has let go.
    auto arrival = MakeArrival(c.entry, std::move(hold));
    Run(*arrival);
    StartAndSettle();
    std::vector<std::string> played;
    for (const played_command_t& command : view.play_log) {
      // Some commands carry no numbers, so the list is checked before its first entry is read.
      const double first = command.numbers.empty() ? 0.0 : command.numbers[0];
      if (command.operation == "wait_time") {
        // The wait of 1.5 is the one for moment 1, common to all entries, and is left out. A wait
        // of 1.0 gets its own label and any other is written as 0.2.
        if (first != 1.5) played.push_back(first == 1.0 ? "wait 1.0" : "wait 0.2");
      } else if (command.operation == "play_effect") {
        played.push_back("play_effect " + std::to_string(static_cast<int>(first)));
      } else if (command.operation == "play_motion") {
        played.push_back("play_motion " + std::to_string(static_cast<int>(first)) + " " + command.text);
      } else {
        played.push_back(command.operation);
      }
    }
    EXPECT_EQ(played, c.expected);
    // Entry 5 keeps its hold until the order itself goes.
    EXPECT_EQ(watched.expired(), c.releases_hold);
    // Dropping the order must end the hold in every case, including entry 5, whose commands did
    // not release it.
    arrival.reset();
    EXPECT_TRUE(watched.expired());
  }
}

// The footer's numbers 1 and 2 are the maximum, 50, and the current HP, 30. The conditions command
// has three numbers: the mark, the -1 that parts the lists, and 771. The second mark's two other
// values are not among them.
TEST_F(AddActorSuborderTest, TheDropInFallsFromHeightTenAndLandsWithEffect41) {
  auto arrival = MakeArrival(1, nullptr);
  Run(*arrival);
  StartAndSettle();
  std::vector<std::string> details;
  for (const played_command_t& command : view.play_log) {
    if (command.operation == "set_height") details.push_back("height " + std::to_string(command.numbers.at(0)));
    if (command.operation == "subside") details.push_back("fall " + std::to_string(command.numbers.at(0)));
    if (command.operation == "play_effect") details.push_back("effect " + std::to_string(command.numbers.at(0)));
    if (command.operation == "footer_hp")
      details.push_back("footer " + std::to_string(command.numbers.at(1)) + " " + std::to_string(command.numbers.at(2)));
    if (command.operation == "conditions") details.push_back("conditions " + std::to_string(command.numbers.size()));
  }
  EXPECT_EQ(details, (std::vector<std::string>{"height 10.000000", "fall 1.000000", "effect 41.000000",
                                               "footer 50.000000 30.000000", "conditions 3"}));
}

// The hide comes with the actor, behind the wait of 1.5. The entry then waits 1.0, and the second
// release lets the hide's owner go, so the actor shows before its footer and conditions. The
// figure 603979779 is the condition 0x24000003 in decimal.
TEST_F(AddActorSuborderTest, TheHiddenEntryShowsOneSecondAfterTheActorWasMade) {
  auto arrival = MakeArrival(4, nullptr);
  Run(*arrival);
  StartAndSettle();
  EXPECT_EQ(PlayedLines(),
            (std::vector<std::string>{"release 0" + At(1.5), "add_actor " + std::to_string(unit_->serial) + At(1.5),
                                      "hide " + std::to_string(unit_->serial) +
                                          " 1.000000 1.000000 0.000000 -1.000000 0.000000" + At(1.5),
                                      "release 0" + At(1.0),
                                      "footer_hp " + std::to_string(unit_->serial) + " 0.000000 50.000000 30.000000" +
                                          At(1.0),
                                      "conditions " + std::to_string(unit_->serial) +
                                          " 603979779.000000 -1.000000 771.000000" + At(1.0)}));
}

// Entry 9 has no hide of its own, so the hide in the log can only come from the object in noted.
TEST_F(AddActorSuborderTest, AHidingObjectOfThePlayersViewHidesTheNewActorAndIsNotKeptByTheOrder) {
  auto arrival = MakeArrival(9, nullptr);
  auto hiding = std::make_shared<int>(0);
  arrival->noted = hiding;
  Run(*arrival);
  EXPECT_FALSE(arrival->noted) << "the suborder lets the object go";
  const std::weak_ptr<int> watched = hiding;
  // The chains have not started yet. If the object expires here, neither the order nor its queued
  // commands own it, and the hide must still be played afterwards.
  hiding.reset();
  EXPECT_TRUE(watched.expired());
  StartAndSettle();
  const std::vector<std::string> played = PlayedWithoutUnits();
  EXPECT_NE(std::find(played.begin(), played.end(), "hide"), played.end());
}

// The order records {3, 4, 5, 6} facing 2 when it is made. The unit then moves to {8, 8, 10, 10}
// facing 6, and the view must still see the recorded place while it builds the actor. Afterwards
// the unit has to be back at its newer place.
TEST(AddActorSuborderStanding, TheActorIsBuiltWhereTheUnitStoodWhenTheOrderWasMadeAndTheUnitGoesBack) {
  velkor::advancer::container_t advancers;
  StandingView view(advancers);
  velkor::battle::act::anchor_pair_t chains{{&view, view.first_driver().push(std::make_shared<velkor::driver::node_t>())},
                                            {&view, view.second_driver().push(std::make_shared<velkor::driver::node_t>())}};
  velkor::battle::act::timing_t timing;
  velkor::info::unitinf_t info = battle_test::UnitInfo(0x21000001, 2);
  std::int32_t counter = 0x20000000;
  auto unit = battle_test::MakeUnit(nullptr, info, {3, 4}, counter);
  unit->size = 2;
  unit->area = {3, 4, 5, 6};
  unit->dir = 2;
  // Set before the order runs, as the view notes the place during run.
  view.unit = unit.get();
  auto arrival = act::make_add_actor(unit, unit->serial, 1.0, 1.0, {}, {}, 1, 0, nullptr);
  unit->area = {8, 8, 10, 10};
  unit->dir = 6;
  // The chains are not started: the view notes the place when the command is made, not when it is
  // played.
  arrival->run(&view, chains, timing);
  ASSERT_EQ(view.built_at.size(), 1u);
  EXPECT_EQ(view.built_at[0].area, (grid_rect_t{3, 4, 5, 6}));
  EXPECT_EQ(view.built_at[0].dir, 2);
  EXPECT_EQ(unit->area, (grid_rect_t{8, 8, 10, 10}));
  EXPECT_EQ(unit->dir, 6);

  // An order built without a unit must pass through run without adding an actor, so the count
  // stays at the one from before.
  act::add_actor_t gone;
  gone.timing = 1;
  gone.run(&view, chains, timing);
  EXPECT_EQ(view.built_at.size(), 1u) << "no unit, no actor";
}

// The first number of the hide tells whether its owner is alive. With renew set, a new owner is
// attached to the actor before the hide, so the number is 1 although the test gave none. Without
// renew, a missing owner gives 0. The next two numbers are the options, 0 and 1 unless they are
// set.
TEST_F(AppearanceSuborderTest, HidingAnActorRenewsItsOwnerAsATokenTheActorKeeps) {
  struct case_t {
    std::uint8_t renew;
    bool owner_alive;
    std::vector<std::string> expected;
  };
  const case_t cases[] = {
      {1, false,
       {"attach 8 1.000000" + At(1.5), "hide 8 1.000000 0.000000 1.000000 -1.000000 0.000000" + At(1.5)}},
      {0, true, {"hide 8 1.000000 1.000000 0.000000 -1.000000 0.000000" + At(1.5)}},
      {0, false, {"hide 8 0.000000 0.000000 1.000000 -1.000000 0.000000" + At(1.5)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.renew) << c.owner_alive);
    Fresh();
    act::hide_actor_t hide(8);
    hide.renew = c.renew;
    // Declared outside the condition so that it lives through the whole case; otherwise the hide
    // would find its owner gone by the time it is made.
    auto owner = std::make_shared<int>(0);
    if (c.owner_alive) {
      hide.owner = owner;
      hide.option_a = 1;
      hide.option_b = 0;
    }
    Run(hide);
    StartAndSettle();
    EXPECT_EQ(PlayedLines(), c.expected);
  }
}

// Two items are dropped but only one appearance is given, so the list may be shorter than the
// items. Item 12 rises as soon as the counter is released, while item 11 stays back until its
// appearance is finished.
TEST_F(AppearanceSuborderTest, DroppedItemsRiseBehindTheirAppearanceAndSettleOnceTheCounterIsDropped) {
  auto appearance = std::make_shared<velkor::driver::node_t>();
  // Left unfinished on the first chain, so item 11 has something to wait for.
  view.first_driver().push(appearance);
  auto counter = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = counter;
  act::drop_items_t drop({11, 12}, counter, {appearance});
  // The order now has the counter to itself, so its expiry further down shows that the release
  // command let it go.
  counter.reset();
  Run(drop);
  StartAndSettle();
  // Item 11 waits for its appearance; item 12 has none and rises behind the counter's release.
  EXPECT_EQ(PlayedLines(), (std::vector<std::string>{"release 0" + At(4.0), "set_height 12 1.500000" + At(4.0),
                                                "subside 12 1.000000" + At(4.0)}));
  EXPECT_TRUE(watched.expired());
  // Finishing the appearance frees item 11 alone. The lines of item 12 must stay as they were,
  // with the two new ones behind them.
  appearance->finish();
  for (int frame = 0; frame < 6; ++frame) {
    view.first_driver().drive(0.0);
    view.second_driver().drive(0.0);
  }
  EXPECT_EQ(PlayedLines(), (std::vector<std::string>{"release 0" + At(4.0), "set_height 12 1.500000" + At(4.0),
                                                "subside 12 1.000000" + At(4.0), "set_height 11 1.500000" + At(4.0),
                                                "subside 11 1.000000" + At(4.0)}));
}

// Fading in hands on 1 and fading out 0 as the first number of the fade. The sound follows the
// fade after a wait of its own of 0.1, and needs both the fade-in and the sound flag: asking for
// it on a fade-out adds nothing.
TEST_F(AppearanceSuborderTest, AnObjectFadingOutNeverPlaysTheIgnitionSound) {
  struct case_t {
    bool fade_in;
    bool sound;
    std::vector<std::string> expected;
  };
  const case_t cases[] = {
      {true, true, {"fade 3 1.000000 0.000000" + At(1.5), "play_sound 0 1.000000 sb050" + At(0.1)}},
      {true, false, {"fade 3 1.000000 0.000000" + At(1.5)}},
      {false, true, {"fade 3 0.000000 0.000000" + At(1.5)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fade_in << c.sound);
    Fresh();
    act::ignite_actor_t ignite(3, c.fade_in, c.sound);
    Run(ignite);
    StartAndSettle();
    EXPECT_EQ(PlayedLines(), c.expected);
  }
}

}  // namespace
