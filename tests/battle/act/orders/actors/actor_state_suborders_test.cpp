// Changes to an existing actor at a fixed moment of an action, run on the chains of the recording
// view: which chain, which moment, and what is handed on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/actors/dash_actor.h"
#include "battle/act/orders.h"
#include "battle/core/recording_view.h"
#include "tests/battle/act/suborder_chains_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// std::to_string prints six decimals, so 1.5 becomes " @1.500000". The expected lines are compared
// as text and depend on that form.
std::string At(double seconds) { return " @" + std::to_string(seconds); }

// Moment i is at 1 + i / 2 seconds: moment 1 at 1.5, 3 at 2.5, 6 at 4.0, 8 at 5.0.
class ActorStateSuborderTest : public act_test::SuborderChainsTest {
 protected:
  // Runs on fresh chains and names the chain whose wait was used.
  std::vector<std::string> RunFresh(act::suborder_t& suborder, const char** chain) {
    // The suborder lays its commands on new chains, and the chain is named from the anchors it
    // added before anything starts. The first chain is looked at first, so a suborder that used
    // both would be reported as "first". Start comes last, because it lets the commands play and
    // fill the log.
    Fresh();
    suborder.run(&view, chains, timing);
    *chain = !chains.first.anchors.empty() ? "first" : !chains.second.anchors.empty() ? "second" : "none";
    Start();
    return PlayedLines();
  }
};

// Each expected line holds the command, the actor's serial, its numbers and the time of its
// moment. In the conditions lines -1 parts the first marks from the second ones, so marks {7} and
// {771} read 7, -1, 771. Late conditions use moment 6, early ones moment 3 and final ones moment
// 8. Ending a hug is the one change here that runs on the first chain.
TEST_F(ActorStateSuborderTest, EachStateChangeLandsOnItsChainAtItsMoment) {
  struct case_t {
    const char* name;
    // The suborders have different types, so each case carries a function that makes one when its
    // turn comes.
    std::function<std::shared_ptr<act::suborder_t>()> make;
    const char* chain;
    std::vector<std::string> expected;
  };
  const case_t cases[] = {
      {"passive",
       [] {
         auto made = std::make_shared<act::set_pasive_so>();
         made->serial = 5, made->effect = 4, made->on = true, made->cleared = 1;
         return made;
       },
       "second", {"set_passive 5 4.000000 1.000000 1.000000" + At(1.5)}},
      {"aura",
       [] {
         auto made = std::make_shared<act::change_aura_so>();
         made->serial = 5, made->aura_kind = 2, made->first = 0.5f, made->second = 2.0f, made->on = true;
         return made;
       },
       "second", {"change_aura 5 2.000000 0.500000 2.000000 1.000000" + At(4.0)}},
      {"face",
       [] {
         auto made = std::make_shared<act::change_face_so>();
         made->serial = 5, made->face = 3;
         return made;
       },
       "second", {"change_face 5 3.000000" + At(2.5)}},
      {"conditions, late", [] { return std::make_shared<act::actor_condition_so>(5, std::vector<std::int32_t>{7}, false, false); },
       "second", {"conditions 5 7.000000 -1.000000" + At(4.0)}},
      {"conditions, early", [] { return std::make_shared<act::actor_condition_so>(5, std::vector<std::int32_t>{7}, true, false); },
       "second", {"conditions 5 7.000000 -1.000000" + At(2.5)}},
      {"conditions, early and final: final wins",
       [] {
         auto made = std::make_shared<act::actor_condition_so>(5, std::vector<std::int32_t>{7}, true, true);
         made->second_marks = {771};
         return made;
       },
       "second", {"conditions 5 7.000000 -1.000000 771.000000" + At(5.0)}},
      {"hug begins", [] { return std::make_shared<act::begin_hug_so>(5, 6); }, "second",
       {"begin_hug 5 6.000000 0.000000" + At(1.5)}},
      {"hug ends: placed, faced, let go",
       [] {
         // One suborder gives three commands at the same moment. The partner is placed and turned
         // before the hold on it ends, and the expected order of lines fixes that sequence.
         auto made = std::make_shared<act::end_hug_so>();
         made->partner = 6, made->x = 2, made->z = 9, made->dir = 3;
         return made;
       },
       "first",
       {"locate 6 2.000000 9.000000" + At(1.5), "turn 6 3.000000 0.000000 0.000000" + At(1.5),
        "end_hug 6" + At(1.5)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const char* chain = nullptr;
    // This pointer keeps the suborder alive until its commands have been played and compared.
    const auto suborder = c.make();
    EXPECT_EQ(RunFresh(*suborder, &chain), c.expected);
    EXPECT_STREQ(chain, c.chain);
  }
}

TEST_F(ActorStateSuborderTest, AHugWhoseMomentLiesBeforeTheStartBeginsAtTheStart) {
  // The moment is set before RunFresh calls Fresh, so it relies on Fresh leaving the timing alone.
  // A begin time of -0.25 is raised to 0.0.
  timing.moments[1] = -0.25;
  act::begin_hug_so hug(5, 6);
  const char* chain = nullptr;
  EXPECT_EQ(RunFresh(hug, &chain), (std::vector<std::string>{"begin_hug 5 6.000000 0.000000" + At(0.0)}));
}

// Immediate replaces the wait for moment 1 at 1.5 with one of 0.0. A null name and an empty name
// both lead to the HP footer; "slime" replaces it.
TEST_F(ActorStateSuborderTest, ANewLookChangesOnTheFirstChainAndShowsTheFormsNameOrElseTheHp) {
  struct case_t {
    const char* name;
    bool immediate;
    const char* text;
    std::vector<std::string> expected;
  };
  const case_t cases[] = {
      {"at moment 1, HP", false, nullptr,
       {"modify_actor 5 0.000000 1.500000 0.750000 12.000000" + At(1.5),
        "footer_hp 5 1.000000 80.000000 20.000000" + At(1.5)}},
      {"immediate, empty name: HP", true, "",
       {"modify_actor 5 0.000000 1.500000 0.750000 12.000000" + At(0.0),
        "footer_hp 5 1.000000 80.000000 20.000000" + At(0.0)}},
      {"a form's name", false, "slime",
       {"modify_actor 5 0.000000 1.500000 0.750000 12.000000" + At(1.5), "footer_text 5 slime" + At(1.5)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    act::modify_actor_s modify;
    modify.serial = 5;
    modify.shape = 0;
    modify.form_scale = 1.5f;
    modify.size_scale = 0.75f;
    modify.marker = 12;
    modify.immediate = c.immediate;
    // The footer is filled by position: text, HP, maximum HP, danger flag. The HP command lists
    // them the other way round, so 20, 80, 1 is logged as 1, 80, 20.
    modify.footer = {c.text != nullptr ? std::make_shared<const std::string>(c.text) : nullptr, 20.0, 80.0, 1};
    const char* chain = nullptr;
    EXPECT_EQ(RunFresh(modify, &chain), c.expected);
    EXPECT_STREQ(chain, "first");
  }
}

// The camera's look-at command lasts until the test lets it end.
class SlowCameraView : public velkor::Interface::recording_view_t {
 public:
  using recording_view_t::recording_view_t;
  // The base class is called for its log entry, and then a node owned by the test is pushed.
  // Commands that follow on this chain stay behind that node until the test finishes it, which
  // makes the wait for the camera visible.
  command_t look_at(where_t& where, float x, float y, float z, float lag) override {
    recording_view_t::look_at(where, x, y, z, lag);
    return where.push(camera_held);
  }
  std::shared_ptr<velkor::driver::node_t> camera_held = std::make_shared<velkor::driver::node_t>();
};

// Waits are dropped, as this test is about the order of the other commands.
std::vector<std::string> Operations(const velkor::Interface::recording_view_t& view) {
  std::vector<std::string> out;
  for (const played_command_t& command : view.play_log)
    if (command.operation != "wait_time") out.push_back(command.operation + " " + std::to_string(command.serial));
  return out;
}

// For a unit that is not the player's, the dash turns and places it without touching the camera.
// For the player it first ends the camera's regard and aims it anew, and the actor moves once that
// aim is finished.
TEST(DashActorSuborder, TheDashTurnsAndPlacesAtMoment3AndForThePlayerOnlyOnceTheCameraIsReAimed) {
  for (const bool player : {false, true}) {
    SCOPED_TRACE(player);
    velkor::advancer::container_t advancers;
    SlowCameraView view(advancers);
    // This unfinished node holds back the second chain, so the anchor at 2.5 can be checked before
    // anything has played.
    auto start = std::make_shared<velkor::driver::node_t>();
    act::anchor_pair_t chains{{&view, view.first_driver().push(std::make_shared<velkor::driver::node_t>())},
                              {&view, view.second_driver().push(start)}};
    act::timing_t timing;
    timing.moments[3] = 2.5;
    act::dash_actor_t dash(6, 2, 4, 7, player, 6);
    dash.run(&view, chains, timing);
    EXPECT_EQ(chains.second.anchors.count(2.5), 1u);
    start->finish();
    // The frames carry no time, so what stops the chain is an unfinished node and not the clock.
    const auto drive = [&] {
      for (int frame = 0; frame < 6; ++frame) view.second_driver().drive(0.0);
    };
    drive();
    if (!player) {
      EXPECT_EQ(Operations(view), (std::vector<std::string>{"turn 6", "locate 6"}));
      continue;
    }
    // Six frames have passed and the turn is still missing, which proves that it waits for the
    // camera.
    EXPECT_EQ(Operations(view), (std::vector<std::string>{"end_regard 0", "look_at 0"}));
    // The look-at is the last entry at this point. The reference must be used before the next
    // drive, since a growing log can move its entries.
    const std::vector<double>& aim = view.play_log.back().numbers;
    EXPECT_TRUE(std::isnan(aim.at(1)) && std::isnan(aim.at(3))) << "the camera keeps its height and lag";
    view.camera_held->finish();
    drive();
    EXPECT_EQ(Operations(view), (std::vector<std::string>{"end_regard 0", "look_at 0", "turn 6", "locate 6"}));
    // The last command is the placing, with the dash's goal of 4, 7.
    EXPECT_EQ(view.play_log.back().numbers, (std::vector<double>{4.0, 7.0}));
  }
}

}  // namespace
