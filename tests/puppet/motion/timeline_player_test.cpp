// The motion timeline player: its clock, events before parts, the part callback's answers, the
// settled flag and the end of a motion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "puppet/implement.h"
#include "puppet/motion/motion_compiler.h"
#include "puppet/player.h"
#include "tests/puppet/motion/motion_fixture.h"

namespace {

using namespace puppet_test;
using player_t = implement_t::player_t;

// Steps a player by hand through compiled motions and checks a log of what it reports. Each step
// adds its time to the clock, fires the events passed, hands the parts passed to the callback, and
// calls it with a null part once the end is reached. The callback's answer decides whether the
// random start is used up and the settled flag set, and the step returns true when a part was
// played. A motion is compiled before a player is made for it.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

class TimelinePlayer : public ::testing::Test {
 protected:
  // Compiling takes motion lengths from the holder, so one pass of SWING counts as 0.5.
  std::shared_ptr<implement_t::anime_inf_t> compiled(std::vector<anime_part_t> parts) {
    auto motion = motion_of(std::move(parts));
    compile_motion(*motion, &holder);
    return motion;
  }
  // The random start is on, so a test can see whether a step uses it up.
  std::unique_ptr<player_t> player_for(const implement_t::anime_inf_t& motion, double minimum_length = 0.0) {
    return std::make_unique<player_t>(motion, 0, true, false, std::weak_ptr<implement_t::passive_t>(),
                                      minimum_length);
  }
  // Notes each part by its name (or wait) and the end, and answers `answer`.
  player_t::callback_t noting(player_t::plaied answer = implement_t::part_played) {
    return [this, answer](const anime_part_t* part) {
      if (part == nullptr) {
        log.push_back("end");
      } else if (part->flags & anime_part_t::name_flag) {
        log.push_back(part->name.c_str());
      } else {
        log.push_back("wait " + number_text(part->wait()));
      }
      return answer;
    };
  }

  recording_holder_t holder{{{"SWING", 0.5}, {"LOOP", 1.0}}};
  implement_t puppet{1.0f};
  std::vector<std::string> log;
};

TEST_F(TimelinePlayer, AFirstStepOfNoTimePlaysThePartsAtTheStart) {
  const auto motion = compiled({wait_part(0.0), wait_part(0.5)});
  const auto player = player_for(*motion);
  // The clock starts at the smallest double above 0, so a step of no time has already passed the
  // parts that start at 0. An empty motion starts at 0 itself.
  EXPECT_EQ(player->clock, std::numeric_limits<double>::denorm_min());
  // The wait of no time ends just past 0, where the second part starts.
  EXPECT_TRUE(player->advance(nullptr, puppet, noting(), 0.0));
  EXPECT_EQ(log, (std::vector<std::string>{"wait 0", "wait 0.5"}));
  EXPECT_FALSE(player->settled);

  const auto empty = motion_of({});
  compile_motion(*empty, nullptr);
  EXPECT_EQ(player_for(*empty)->clock, 0.0);
}

TEST_F(TimelinePlayer, PartsComeInTimeOrderAsTheClockPassesThem) {
  // The parts start at 0, 0.25 and 0.75 and the end is at 1.25; the clock goes to 0.2, 0.8 and
  // 1.3.
  const auto motion = compiled({wait_part(0.25), repeat_part("SWING", 1), wait_part(0.5)});
  const auto player = player_for(*motion);
  player->advance(nullptr, puppet, noting(), 0.0);
  EXPECT_EQ(log, std::vector<std::string>{"wait 0.25"});
  EXPECT_FALSE(player->advance(nullptr, puppet, noting(), 0.2));
  EXPECT_EQ(log.size(), 1u);
  // One step passing two starts plays both, and the end waits for its own time.
  player->advance(nullptr, puppet, noting(), 0.6);
  EXPECT_EQ(log, (std::vector<std::string>{"wait 0.25", "SWING", "wait 0.5"}));
  player->advance(nullptr, puppet, noting(), 0.5);
  EXPECT_EQ(log.back(), "end");
}

TEST_F(TimelinePlayer, EventsFireBeforeThePartsOfTheSameStep) {
  auto motion = motion_of({wait_part(0.5), wait_part(0.5)});
  motion->events.emplace(0.5, std::make_unique<noting_event_t>(log, "event"));
  compile_motion(*motion, &holder);
  const auto player = player_for(*motion);
  player->advance(nullptr, puppet, noting(), 0.4);
  EXPECT_EQ(log, std::vector<std::string>{"wait 0.5"});
  // From 0.4 to 0.6 the clock passes 0.5, where both the event and the second part lie.
  player->advance(nullptr, puppet, noting(), 0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"wait 0.5", "event", "wait 0.5"}));
}

TEST_F(TimelinePlayer, EventsFireOncePerPlayThoughTheHolderLoops) {
  auto motion = motion_of({motion_part("LOOP")});
  motion->events.emplace(0.25, std::make_unique<noting_event_t>(log, "tick"));
  motion->events.emplace(0.25, std::make_unique<noting_event_t>(log, "tock"));
  compile_motion(*motion, &holder);
  const auto player = player_for(*motion);
  player->advance(nullptr, puppet, noting(), 0.0);
  // Ten steps make 5 s, five turns of the 1 s loop, yet the motion's clock does not wrap, so 0.25
  // is passed once.
  for (int step = 0; step < 10; ++step) player->advance(nullptr, puppet, noting(), 0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"LOOP", "tick", "tock"}));

  log.clear();
  const auto next_play = player_for(*motion);
  next_play->advance(nullptr, puppet, noting(), 0.3);
  // Within one step events precede parts whatever their times: the tick at 0.25 comes before the
  // LOOP that starts at 0. A new player fires the same motion's events again.
  EXPECT_EQ(log, (std::vector<std::string>{"tick", "tock", "LOOP"}));
}

TEST_F(TimelinePlayer, AnswerTwoLeavesTheSettledAndRandomStartFlagsAlone) {
  const auto motion = compiled({wait_part(0.1), motion_part("LOOP")});
  const auto passed_over = player_for(*motion);
  // The step passes both starts and leaves just the end marker, which would settle the player
  // under either of the other answers.
  passed_over->advance(nullptr, puppet, noting(implement_t::part_passed_over), 0.2);
  EXPECT_TRUE(passed_over->random_start);
  EXPECT_FALSE(passed_over->settled);

  const auto not_played = player_for(*motion);
  EXPECT_FALSE(not_played->advance(nullptr, puppet, noting(implement_t::part_not_played), 0.0));
  // A refused part still uses up the random start. LOOP at 0.1 is yet to come, so the player is
  // not settled.
  EXPECT_FALSE(not_played->random_start);
  EXPECT_FALSE(not_played->settled);
  // Only the end marker at infinity is left: settled, and the end never comes.
  not_played->advance(nullptr, puppet, noting(implement_t::part_not_played), 0.2);
  EXPECT_TRUE(not_played->settled);
  not_played->advance(nullptr, puppet, noting(), 1.0e300);
  EXPECT_EQ(log, (std::vector<std::string>{"wait 0.1", "LOOP", "wait 0.1", "LOOP"}));
}

TEST_F(TimelinePlayer, TheEndComesAtTheMinimumLengthAndAgainEveryStep) {
  const auto motion = compiled({wait_part(1.0)});
  struct Case {
    double minimum;
    double end;
  };
  // The end is the larger of the minimum and the length 1.0, and NaN counts as no minimum. The
  // first quarter second lands exactly on the end, which is enough to reach it.
  for (const Case c : {Case{2.0, 2.0}, Case{0.5, 1.0}, Case{nan_value, 1.0}}) {
    SCOPED_TRACE(c.minimum);
    log.clear();
    const auto player = player_for(*motion, c.minimum);
    EXPECT_EQ(player->end_time, c.end);
    player->advance(nullptr, puppet, noting(), 0.0);
    player->advance(nullptr, puppet, noting(), c.end - 0.25);
    EXPECT_EQ(log, std::vector<std::string>{"wait 1"});
    player->advance(nullptr, puppet, noting(), 0.25);
    player->advance(nullptr, puppet, noting(), 0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"wait 1", "end", "end"}));
    EXPECT_TRUE(player->settled);
  }

  const auto empty = motion_of({});
  compile_motion(*empty, nullptr);
  const auto nothing = player_for(*empty, nan_value);
  log.clear();
  EXPECT_FALSE(nothing->advance(nullptr, puppet, noting(), 0.0));
  EXPECT_EQ(log, std::vector<std::string>{"end"});
}

TEST_F(TimelinePlayer, TheEndCallbackMayDestroyThePlayer) {
  const auto motion = compiled({wait_part(0.1)});
  auto player = player_for(*motion);
  // The call goes through a raw pointer, as the owning one is emptied during it. After the null
  // call the step must not touch the player's members, not even for its result.
  player_t* const playing = player.get();
  const player_t::callback_t drop = [&](const anime_part_t* part) {
    if (part == nullptr) player.reset();
    return implement_t::part_played;
  };
  EXPECT_TRUE(playing->advance(nullptr, puppet, drop, 0.2));
  EXPECT_EQ(player, nullptr);
}

TEST_F(TimelinePlayer, AnEmptyCallbackPassesThePartsWithoutThrowing) {
  const auto motion = compiled({wait_part(0.1), wait_part(0.1)});
  const auto player = player_for(*motion);
  // Calling an empty std::function throws, so the step has to test for one. It passes both starts
  // and the end at 0.2, and returns false as no part was played.
  EXPECT_FALSE(player->advance(nullptr, puppet, player_t::callback_t(), 0.5));
  EXPECT_TRUE(player->settled);
}

}  // namespace
