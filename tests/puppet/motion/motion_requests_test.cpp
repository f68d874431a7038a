// Which motion a puppet plays: its passive requests by priority, direct plays ahead of them, the
// part callback that hands each part to the holder, and what follows the end of a motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "puppet/event/event_kinds.h"
#include "puppet/implement.h"
#include "puppet/motion/motion_face.h"
#include "puppet/motion/passive.h"
#include "puppet/motion/play_result.h"
#include "puppet/player.h"
#include "puppet/puppet.h"
#include "puppet/table/table_entry.h"
#include "tests/puppet/motion/motion_fixture.h"
#include "vlib/math/next_up.h"

namespace {

using namespace puppet_test;
using calls_t = std::vector<std::string>;
using passive_t = implement_t::passive_t;

// Drives a puppet against a holder that notes its play and stop calls, so a test reads from the
// notes what was played and in which order. A passive request lives as long as the shared pointer
// that adding it returns; the puppet plays the highest one and points at it weakly. A direct play
// takes the player over until its end, when the selection among the passive requests runs again.
// Time goes in through advance_motion, which acts on ends, releases and waiting requests. The
// small face class notes what a start tells the face in a list the test owns.
class noting_face_t : public velkor::puppet::motion_face_t {
 public:
  explicit noting_face_t(calls_t& log) : log_(log) {}
  std::int32_t motion_face() const override { return face_; }
  bool face_hold() const override { return hold_; }
  void set_motion_face(std::int32_t face, bool hold) override {
    face_ = face;
    hold_ = hold;
    log_.push_back("face " + std::to_string(face) + (hold ? " held" : ""));
  }

 private:
  calls_t& log_;
  std::int32_t face_ = -1;
  bool hold_ = false;
};

class MotionRequests : public ::testing::Test {
 protected:
  MotionRequests() {
    puppet->holder_motions = &holder;
    puppet->entry = &entry;
    puppet->owner = &handle;
  }
  // Unless a direct play is running, the request is weighed at once, so the holder's notes may
  // already hold a play when this returns. Keep the returned pointer: dropping it releases the
  // request.
  std::shared_ptr<passive_t> add(const char* name, std::int32_t priority, bool random_start = false,
                                 bool allow_duplicate = false, std::int32_t face = -1) {
    return puppet->add_passive(name, priority, random_start, allow_duplicate, face, 0);
  }
  // With the standing requests listed and their start taken off the holder's notes.
  void stand() {
    puppet->add_standing_requests();
    holder.take_calls();
  }
  bool is_current(const std::shared_ptr<passive_t>& request) const { return puppet->current_passive.lock() == request; }
  bool plays_directly() const { return puppet->player && puppet->player->direct; }

  // Lengths in seconds. A name left out here, such as GHOST, is one the holder refuses to play.
  recording_holder_t holder{{{"STAND", 1.0}, {"BASIC", 1.0}, {"HUNGRY", 1.0}, {"CHARGE", 1.0}, {"ATTACK", 0.5},
                             {"SWING", 0.5}}};
  implement_t::table_entry_t entry;
  velkor::puppet::puppet_t handle;
  // Declared last and so destroyed first, before the holder, entry and handle it has plain
  // pointers to.
  std::shared_ptr<implement_t> puppet = std::make_shared<implement_t>(1.0f);
};

TEST_F(MotionRequests, WithOnlyTheStandingRequestsStandPlays) {
  puppet->add_standing_requests();
  // BASIC is listed first and plays while it is alone, then STAND outranks it by one and takes
  // over within the same call.
  EXPECT_EQ(holder.take_calls(), (calls_t{"play BASIC random", "play STAND random"}));
  EXPECT_TRUE(is_current(puppet->stand_request));
  EXPECT_EQ(puppet->passives.size(), 2u);
  EXPECT_EQ(puppet->stand_request->priority, -2147483647);
  EXPECT_EQ(puppet->basic_request->priority, -2147483647 - 1);
  EXPECT_TRUE(puppet->stand_request->restart);
  // Only the first holder motion of a play starts at a random point.
  EXPECT_FALSE(puppet->player->random_start);
  EXPECT_TRUE(puppet->player->settled);
}

TEST_F(MotionRequests, TheHighestPriorityPlaysAndTheNextTakesOverAtTheStepAfterItsRelease) {
  stand();
  auto hungry = add("HUNGRY", 5);
  auto charge = add("CHARGE", 3);
  EXPECT_EQ(holder.take_calls(), calls_t{"play HUNGRY"});
  EXPECT_TRUE(is_current(hungry));

  charge.reset();
  puppet->advance_motion(0.1);
  EXPECT_TRUE(holder.take_calls().empty());
  EXPECT_TRUE(is_current(hungry));

  charge = add("CHARGE", 3);
  hungry.reset();
  // The release alone calls nothing; the next step finds the request gone and picks CHARGE at 3
  // over the standing pair.
  EXPECT_TRUE(holder.take_calls().empty());
  puppet->advance_motion(0.1);
  EXPECT_EQ(holder.take_calls(), calls_t{"play CHARGE"});
  EXPECT_TRUE(is_current(charge));
}

TEST_F(MotionRequests, OfEqualPrioritiesTheLaterPlays) {
  const auto hungry = add("HUNGRY", 5);
  const auto charge = add("CHARGE", 5);
  EXPECT_EQ(holder.take_calls(), (calls_t{"play HUNGRY", "play CHARGE"}));
  EXPECT_TRUE(is_current(charge));
}

TEST_F(MotionRequests, ARepeatedRequestSharesTheHeldOneAndAnEquivalentOneKeepsTheMotion) {
  const auto hungry = puppet->add_passive("HUNGRY", 5, false, false, 2, 0);
  holder.take_calls();
  const std::size_t listed = puppet->passives.size();

  // Name, priority and random start match and duplicates are not allowed, so the held request
  // comes back and keeps its face 2 over the new 7.
  const auto again = puppet->add_passive("HUNGRY", 5, false, false, 7, 1);
  EXPECT_EQ(again, hungry);
  EXPECT_EQ(hungry->face, 2);
  EXPECT_EQ(puppet->passives.size(), listed);

  // Allowing duplicates lists a second request, but as it asks for the same motion, the running
  // one is neither restarted nor replaced as current.
  const auto equivalent = puppet->add_passive("HUNGRY", 5, false, true, 2, 0);
  EXPECT_NE(equivalent, hungry);
  EXPECT_EQ(puppet->passives.size(), listed + 1);
  EXPECT_TRUE(is_current(hungry));
  EXPECT_TRUE(holder.take_calls().empty());

  // The random start differs, so this is a request of its own, and as the later of equal priority
  // it plays.
  const auto random = puppet->add_passive("HUNGRY", 5, true, false, 2, 0);
  EXPECT_NE(random, hungry);
  EXPECT_EQ(holder.take_calls(), calls_t{"play HUNGRY random"});
  EXPECT_TRUE(is_current(random));
}

TEST_F(MotionRequests, ARequestWithoutANameIsNotListed) {
  EXPECT_EQ(add("", 5), nullptr);
  EXPECT_TRUE(puppet->passives.empty());
  EXPECT_FALSE(puppet->passives_dirty);
  EXPECT_TRUE(holder.calls.empty());
}

TEST_F(MotionRequests, ARequestDuringADirectMotionWaitsForItsEnd) {
  stand();
  const velkor::puppet::play_result_t result = puppet->play("ATTACK", -1, 0, 0, 0.0);
  EXPECT_TRUE(result.started);
  ASSERT_NE(result.marks, nullptr);
  EXPECT_EQ(result.marks->length, 0.5);
  EXPECT_EQ(holder.take_calls(), calls_t{"play_repeat ATTACK 0 1"});

  const auto hungry = add("HUNGRY", 5);
  // The dirty flag marks the waiting request: at 0.25 the direct motion still runs, at 0.5 it ends
  // and the selection picks priority 5 over standing.
  EXPECT_TRUE(puppet->passives_dirty);
  puppet->advance_motion(0.25);
  EXPECT_TRUE(holder.take_calls().empty());
  puppet->advance_motion(0.25);
  EXPECT_EQ(holder.take_calls(), calls_t{"play HUNGRY"});
  EXPECT_TRUE(is_current(hungry));
  EXPECT_FALSE(plays_directly());
}

TEST_F(MotionRequests, AnEndlessDirectMotionHoldsUntilTheSelectionRuns) {
  stand();
  // One pass of SWING up to 0.5, then a loop of STAND without an end, so a million seconds more
  // bring no new call.
  entry.motions["GUARD"] = motion_of({repeat_part("SWING", 1), motion_part("STAND")});
  EXPECT_TRUE(puppet->play("GUARD", -1, 0, 0, 0.0).started);
  puppet->advance_motion(0.5);
  EXPECT_EQ(holder.take_calls(), (calls_t{"play_repeat SWING 0 1", "play STAND"}));
  EXPECT_TRUE(puppet->player->settled);
  puppet->advance_motion(1.0e6);
  EXPECT_TRUE(holder.take_calls().empty());
  EXPECT_TRUE(plays_directly());

  // Running the selection ends the direct play, and STAND starts afresh as a passive motion though
  // the holder was already looping it.
  puppet->update_passive(false);
  EXPECT_EQ(holder.take_calls(), calls_t{"play STAND random"});
  EXPECT_TRUE(is_current(puppet->stand_request));
  EXPECT_FALSE(plays_directly());
}

TEST_F(MotionRequests, AtTheEndARestartingRequestStartsOverAndAnyOtherStopsTheHolder) {
  entry.motions["BLINK"] = motion_of({repeat_part("SWING", 1)});
  const auto restarting = add("BLINK", 5, true);
  puppet->advance_motion(0.5);
  puppet->advance_motion(0.5);
  // One play comes from the add and one from each end, at 0.5 and 1.0. The random start makes the
  // request restart, but a counted pass still begins at offset 0.
  EXPECT_EQ(holder.take_calls(), (calls_t{"play_repeat SWING 0 1", "play_repeat SWING 0 1", "play_repeat SWING 0 1"}));
  EXPECT_TRUE(is_current(restarting));

  const auto once = add("BLINK", 6);
  puppet->advance_motion(0.5);
  // Without a random start, one pass plays, the holder is stopped and the player dropped. The
  // request is still held at 6, and the restarting one at 5 does not step in.
  EXPECT_EQ(holder.take_calls(), (calls_t{"play_repeat SWING 0 1", "stop"}));
  EXPECT_EQ(puppet->player, nullptr);
  puppet->advance_motion(0.5);
  EXPECT_TRUE(holder.take_calls().empty());
}

TEST_F(MotionRequests, AMotionThatEndsAsItStartsRestartsOncePerStep) {
  // A length of 0 puts the end in the same step as the start. Restarting for as long as an end is
  // due would never return, so each step makes one restart.
  entry.motions["TWITCH"] = motion_of({wait_part(0.0)});
  const auto twitch = add("TWITCH", 5, true);
  EXPECT_EQ(holder.take_calls(), calls_t{"stop"});
  EXPECT_TRUE(is_current(twitch));
  puppet->advance_motion(0.1);
  EXPECT_EQ(holder.take_calls(), calls_t{"stop"});
  puppet->advance_motion(0.1);
  EXPECT_EQ(holder.take_calls(), calls_t{"stop"});
}

TEST_F(MotionRequests, RequestsWhoseMotionsFailToStartAreDropped) {
  const auto ghost = add("GHOST", 5);
  // The holder refuses GHOST and, with nothing else listed, is told to stop. The request leaves
  // the list although the test still holds it.
  EXPECT_EQ(holder.take_calls(), (calls_t{"play GHOST", "stop"}));
  EXPECT_TRUE(puppet->passives.empty());
  EXPECT_EQ(puppet->player, nullptr);
  EXPECT_TRUE(puppet->current_passive.expired());
  EXPECT_EQ(ghost->name, "GHOST");

  stand();
  const auto wraith = add("WRAITH", 6);
  const auto spectre = add("SPECTRE", 7);
  // Standing is still the current request, so the holder's running motion goes on.
  EXPECT_EQ(holder.take_calls(), (calls_t{"play WRAITH", "play SPECTRE"}));
  EXPECT_EQ(puppet->passives.size(), 2u);
  EXPECT_TRUE(is_current(puppet->stand_request));
}

TEST_F(MotionRequests, APartGoesToTheHolderByItsFlags) {
  struct Case {
    const char* name;
    anime_part_t part;
    const char* call;
    implement_t::plaied answer;
  };
  anime_part_t count_without_offset = repeat_part("SWING", 3);
  count_without_offset.offset = 0.75;
  const Case cases[] = {
      {"a wait stops the holder", wait_part(0.5), "stop", implement_t::part_played},
      {"a part of an upper kind stops it too", part_of(0x10000), "stop", implement_t::part_played},
      {"passes from an offset", offset(repeat_part("SWING", 2), 0.25), "play_repeat SWING 0.25 2",
       implement_t::part_played},
      {"passes without the offset flag start at 0", count_without_offset, "play_repeat SWING 0 3",
       implement_t::part_played},
      {"a loop from an offset", offset(motion_part("SWING"), 0.25), "play_at SWING 0.25", implement_t::part_played},
      {"a loop from the player's random start", motion_part("SWING"), "play SWING random", implement_t::part_played},
      {"a motion the holder refuses", motion_part("GHOST"), "play GHOST random", implement_t::part_not_played},
  };
  const implement_t::anime_inf_t nothing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new player, since the first holder motion uses up the random start and a
    // later loop would not be random.
    puppet->player = std::make_unique<implement_t::player_t>(nothing, 0, true, false, std::weak_ptr<passive_t>(), 0.0);
    EXPECT_EQ(puppet->play_part(&c.part), c.answer);
    EXPECT_EQ(holder.take_calls(), calls_t{c.call});
  }
  // The player was made from the local motion, so it goes before that motion does.
  puppet->player.reset();
}

TEST_F(MotionRequests, AStartTellsTheFaceAndTheMotionsScale) {
  calls_t faces;
  puppet->face_controller = std::make_unique<noting_face_t>(faces);
  auto big = motion_of({motion_part("SWING")});
  big->P = 0.5f;
  entry.motions["BIG"] = big;
  puppet->base_display_scale = 2.0f;

  // A third argument of 1 sends the face as held, 2 leaves the face alone, and 0 sends it without
  // the hold.
  puppet->play("BIG", 3, 1, 0, 0.0);
  EXPECT_EQ(faces, calls_t{"face 3 held"});
  EXPECT_EQ(puppet->effective_base_scale, 0.5f);
  // The motion's 0.5 takes the place of the puppet's 2.0; multiplied, the two would give 1.0. Once
  // a motion without a scale starts, the override is NaN and 2.0 shows again.
  EXPECT_EQ(puppet->display_scale, 0.5f);

  puppet->play("BIG", 3, 2, 0, 0.0);
  EXPECT_EQ(faces.size(), 1u);
  puppet->play("ATTACK", 3, 0, 0, 0.0);
  EXPECT_EQ(faces.back(), "face 3");
  EXPECT_TRUE(std::isnan(puppet->motion_scale_override));
  EXPECT_EQ(puppet->display_scale, 2.0f);
}

TEST_F(MotionRequests, AFailedDirectPlayHandsBackToThePassiveMotions) {
  stand();
  const velkor::puppet::play_result_t result = puppet->play("GHOST", -1, 0, 0, 0.0);
  EXPECT_FALSE(result.started);
  ASSERT_NE(result.marks, nullptr);
  EXPECT_EQ(result.marks->length, velkor::next_up(0.0));
  // The selection runs within the failed call, so STAND follows without a stop, and the later step
  // does not try GHOST again.
  EXPECT_EQ(holder.take_calls(), (calls_t{"play_repeat GHOST 0 1", "play STAND random"}));
  EXPECT_TRUE(is_current(puppet->stand_request));
  puppet->advance_motion(1.0);
  EXPECT_TRUE(holder.take_calls().empty());
}

TEST_F(MotionRequests, ADirectMotionRunsThroughItsPartsAndEventsThenHandsBack) {
  stand();
  std::vector<std::int32_t> codes;
  puppet->event_callback = [&](velkor::puppet::puppet_t* owner, std::int32_t code, double) {
    EXPECT_EQ(owner, &handle);
    codes.push_back(code);
  };
  // Parts start at 0, 0.5 and 0.75, and the end is 0.5 + 0.25 + 2 * 0.5 = 1.75. The event at 0.6
  // falls inside the wait, so the step from 0.5 to 0.75 fires it.
  auto combo = motion_of({repeat_part("SWING", 1), wait_part(0.25), repeat_part("ATTACK", 2)});
  combo->events.emplace(0.6, std::make_unique<velkor::puppet::callback_t>(7, 1.0));
  entry.motions["COMBO"] = combo;

  const velkor::puppet::play_result_t result = puppet->play("COMBO", -1, 0, 0, 0.0);
  EXPECT_EQ(result.marks->length, 1.75);
  EXPECT_EQ(holder.take_calls(), calls_t{"play_repeat SWING 0 1"});
  puppet->advance_motion(0.5);
  EXPECT_EQ(holder.take_calls(), calls_t{"stop"});
  EXPECT_TRUE(codes.empty());
  puppet->advance_motion(0.25);
  EXPECT_EQ(holder.take_calls(), calls_t{"play_repeat ATTACK 0 2"});
  EXPECT_EQ(codes, std::vector<std::int32_t>{7});
  puppet->advance_motion(0.75);
  EXPECT_TRUE(holder.take_calls().empty());
  EXPECT_TRUE(plays_directly());
  puppet->advance_motion(0.25);
  EXPECT_EQ(holder.take_calls(), calls_t{"play STAND random"});
  EXPECT_FALSE(plays_directly());
  EXPECT_EQ(codes.size(), 1u);
}

TEST_F(MotionRequests, AMinimumLengthHoldsADirectMotion) {
  stand();
  // The minimum of 2.0 outlasts ATTACK's 0.5, so at 1.5 the play still counts as direct though its
  // one pass is over, and STAND waits until 2.0.
  puppet->play("ATTACK", -1, 0, 0, 2.0);
  puppet->advance_motion(1.5);
  EXPECT_TRUE(plays_directly());
  puppet->advance_motion(0.5);
  EXPECT_FALSE(plays_directly());
  EXPECT_EQ(holder.take_calls(), (calls_t{"play_repeat ATTACK 0 1", "play STAND random"}));
}

}  // namespace
