// The facade's lasting commands as battle code reaches them: the swap starts in the second queue
// at once, hugs bind only live partners, an empty warp does nothing, and a fly never runs
// backwards in time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "interface/hug/hug.h"
#include "interface/motion/swap.h"
#include "interface/speech/speak.h"
#include "interface/speech/voice_player.h"
#include "tests/interface/state/state_fixture.h"

namespace {

using namespace state_test;

// Each case puts actors on the fixture's view, issues a lasting command on the first queue, and
// reads the result from the returned command, the actor or the second queue. On an idle queue the
// swap, hug and empty warp cases need no frame, while the fly and the held speech advance only
// through Frame(). The speech case also shares two globals, the installed voice player and the
// busy times, and clears both at its end.
class StateLasting : public StateFixture {};

TEST_F(StateLasting, TheSwapCirclesFromJustBeforeTheCellInTheSecondQueue) {
  AddToFacade(5);
  const auto wait = std::make_shared<int>(1);
  const auto command = facade_->swap(Queue(), 5, false, {3.0f, 2.0f}, wait, 0.25);
  EXPECT_TRUE(command->finished) << "the command itself finishes at once";
  const velkor::Interface::swap_t* circle = nullptr;
  // The predicate answers false even on a match, so this call only looks at the nodes. The pointer
  // it catches owns nothing and is good only while the second queue keeps the node.
  facade_->second_driver().join_if([&circle](const velkor::driver::node_t& node) {
    if (const auto* found = dynamic_cast<const velkor::Interface::swap_t*>(&node)) circle = found;
    return false;
  });
  ASSERT_NE(circle, nullptr) << "the circle waits in the second queue";
  EXPECT_EQ(circle->cell.x, 3.0f);
  EXPECT_EQ(circle->cell.z, 2.0f);
  EXPECT_EQ(circle->centre.x, 3.0f);
  // Centre and radius put the cell on the circle itself: 1.8 + 0.2 = 2.0 in z, with x unchanged.
  EXPECT_EQ(circle->centre.z, 2.0f - 0.2f);
  EXPECT_FLOAT_EQ(circle->radius, 0.2f);
}

TEST_F(StateLasting, AHugNeedsThePartnersActorAndKeepsAHugOfTheSamePartner) {
  const auto hugger = AddToFacade(5);
  const auto partner = AddToFacade(6, 4, 2);
  facade_->begin_hug(Queue(), 5, 6, true);
  // Held weakly so that the test does not keep the hug alive. The assertion below matters because
  // two expired pointers would also compare equal.
  const std::weak_ptr<velkor::Interface::hug_t> first = hugger->hug;
  ASSERT_FALSE(first.expired());
  facade_->begin_hug(Queue(), 5, 77, false);
  EXPECT_EQ(hugger->hug.lock(), first.lock()) << "no partner actor: the live hug goes on";
  facade_->begin_hug(Queue(), 5, 6, false);
  EXPECT_EQ(hugger->hug.lock(), first.lock()) << "the same partner: the hug goes on";
  facade_->begin_hug_at_once(Queue(), 5, 6);
  EXPECT_NE(hugger->hug.lock(), first.lock()) << "at once always starts anew";
}

TEST_F(StateLasting, AnEmptyWarpFinishesAtOnce) {
  AddToFacade(5);
  EXPECT_TRUE(facade_->warp(Queue(), 5, nullptr, nullptr)->finished);
}

TEST_F(StateLasting, AFlyWithANegativeDurationArrivesInItsFirstFrame) {
  const auto actor = AddToFacade(5, 1, 1);
  for (const double seconds : {-1.0, -0.0, 0.0}) {
    // Puts the actor back on its start cell, so an arrival from the previous pass cannot satisfy
    // the check.
    facade_->locate(Queue(), 5, 1, 1);
    const auto command = facade_->fly(Queue(), 5, 4, 3, seconds);
    Frame();
    Frame();
    EXPECT_TRUE(command->finished) << seconds;
    EXPECT_FALSE(std::isnan(actor->position().x)) << seconds;
    // Column 4 is world x 0. By the same formula the start column 1 would be (1 - 4) * 5 = -15, so
    // 0 shows that the actor moved.
    EXPECT_EQ(actor->position().x, (4.0f - 4.0f) * 5.0f) << seconds;
  }
}

// Hears every cue it is asked for.
class HearingPlayer : public velkor::Interface::voice_player_t {
 public:
  velkor::sound::buffer_handle_t play(const velkor::sound::voice_t& cue) override {
    heard.push_back(cue);
    return std::make_shared<velkor::sound::buffer_t>();
  }
  // Takes the first cue without any random choice, so the result is predictable. An empty list
  // records nothing and gives a default result.
  velkor::sound::play_result_t play_one_of(const std::vector<velkor::sound::voice_t>& cues) override {
    if (cues.empty()) return {};
    return {play(cues.front()), cues.front().line, cues.front().sub, cues.front().group};
  }
  void set_volume_factor(const velkor::sound::buffer_handle_t&, float) override {}
  void play_sound(const char*) override {}

  std::vector<velkor::sound::voice_t> heard;
};

TEST_F(StateLasting, SpeechReachesTheVoicesWhenItsQueueDoes) {
  HearingPlayer player;
  velkor::Interface::set_voice_player(&player);
  velkor::Interface::speech_busy_times().clear();
  // The wait lasts while this object lives, so resetting it is what opens the queue.
  auto hold = std::make_shared<int>(1);
  const auto waiting = facade_->wait_watch(Queue(), hold);
  facade_->speak(*waiting, 10, 1, {});
  // A null list of voices is accepted and adds no cue, which is why three commands leave two cues
  // heard.
  facade_->se_speak(*waiting, std::shared_ptr<std::vector<velkor::sound::voice_t>>(), {});
  facade_->se_speak(*waiting, std::vector<velkor::sound::voice_t>{{11, 0, 3}}, {});
  EXPECT_TRUE(player.heard.empty()) << "nothing is said before the queue gets there";
  hold.reset();
  Frame();
  Frame();
  ASSERT_EQ(player.heard.size(), 2u);
  EXPECT_EQ(player.heard[0].line, 10);
  EXPECT_EQ(player.heard[0].sub, 0);
  EXPECT_EQ(player.heard[0].group, 1);
  EXPECT_EQ(player.heard[1].line, 11);
  velkor::Interface::set_voice_player(nullptr);
  velkor::Interface::speech_busy_times().clear();
}

}  // namespace
