// The facade's commands for an action's motion parts that act on the figure and the sound: the
// user's own hurt motion and its end, a unit kind's voice, and effects loaded ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/speech/speak.h"
#include "interface/speech/voice_player.h"
#include "puppet/motion/passive.h"
#include "tests/interface/state/state_fixture.h"

namespace {

using namespace state_test;
using velkor::sound::voice_t;

constexpr std::uint32_t kHurtKind = 11;
constexpr std::uint32_t kOtherHurtKind = 40;

class ActionPartCommands : public StateFixture {
 protected:
  // The motion requests the actor keeps, by priority (the test's figures have no motions to
  // play, so the figure itself has let them go).
  static std::vector<std::int32_t> HurtRequests(const actor_t& actor) {
    std::vector<std::int32_t> priorities;
    for (const auto& kept : actor.motions) {
      const auto request = std::static_pointer_cast<const velkor::puppet::implement_t::passive_t>(kept);
      EXPECT_EQ(request->name, "DAMAGE");
      priorities.push_back(request->priority);
    }
    return priorities;
  }
  // A hurt motion now and its end `seconds` later, as the damage part chains them.
  void Hurt(std::int32_t unit, std::uint32_t kind, double seconds) {
    const auto plain = facade_->anime_plain(Queue(), unit, kind);
    facade_->hurt_end(*facade_->wait_time(*plain, seconds), unit, seconds);
  }
};

TEST_F(ActionPartCommands, TheUsersHurtMotionPlaysUntilItsEnd) {
  const auto actor = AddToFacade(5);
  Hurt(5, kHurtKind, 0.2);
  EXPECT_EQ(HurtRequests(*actor), std::vector<std::int32_t>{11}) << "the actor keeps the motion";
  const std::weak_ptr<const void> hurt = actor->motions.at(0);
  Frame(0.1);
  EXPECT_EQ(HurtRequests(*actor), std::vector<std::int32_t>{11});
  Frame(0.15);
  Frame();
  EXPECT_TRUE(actor->motions.empty());
  EXPECT_TRUE(hurt.expired()) << "nothing else holds the motion";
  EXPECT_TRUE(facade_->view->plain_motions.empty());
}

// Two hits on the user: the first end leaves the motion to the later one, whether the two share
// the figure's request (one kind) or not.
TEST_F(ActionPartCommands, TwoReactionsOfTheUserEndInTurn) {
  const struct {
    std::uint32_t second_kind;
    std::vector<std::int32_t> both, after_first;
  } cases[] = {{kHurtKind, {11, 11}, {11}}, {kOtherHurtKind, {11, 40}, {40}}};
  for (const auto& c : cases) {
    const auto actor = AddToFacade(5);
    Hurt(5, kHurtKind, 0.2);
    Hurt(5, c.second_kind, 0.5);
    EXPECT_EQ(HurtRequests(*actor), c.both) << c.second_kind;
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(HurtRequests(*actor), c.after_first) << c.second_kind;
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_TRUE(actor->motions.empty()) << c.second_kind;
    facade_->view->erase_actor(5);
  }
}

// A motion asked for meanwhile replaces the hurt motion, and the late end leaves the new motion's
// keep handle alone.
TEST_F(ActionPartCommands, ALaterMotionEndsTheHurtMotionAndOutlivesItsEnd) {
  const auto actor = AddToFacade(5);
  Hurt(5, kHurtKind, 0.2);
  const std::weak_ptr<const void> hurt = actor->motions.at(0);
  auto keep = std::make_shared<int>(1);
  facade_->anime(Queue(), 5, 8u, std::weak_ptr<const void>(), false, keep);
  EXPECT_TRUE(hurt.expired());
  for (int i = 0; i < 9; ++i) Frame();
  ASSERT_EQ(actor->motions.size(), 1u);
  EXPECT_EQ(actor->motions[0], keep);
  EXPECT_TRUE(facade_->view->plain_motions.empty());
}

TEST_F(ActionPartCommands, NoActorOrNoMotionNameLeavesNothingToEnd) {
  const auto actor = AddToFacade(5);
  for (const auto& [unit, kind] : {std::pair{77, kHurtKind}, std::pair{5, 0u}, std::pair{5, 112u}}) {
    Hurt(unit, kind, 0.1);
    EXPECT_TRUE(facade_->view->plain_motions.empty()) << unit << " " << kind;
  }
  EXPECT_TRUE(actor->motions.empty());
  for (int i = 0; i < 6; ++i) Frame();
}

class HeardVoices : public velkor::Interface::voice_player_t {
 public:
  velkor::sound::buffer_handle_t play(const voice_t& cue) override {
    heard.push_back(cue);
    return std::make_shared<velkor::sound::buffer_t>();
  }
  velkor::sound::play_result_t play_one_of(const std::vector<voice_t>&) override { return {}; }
  void set_volume_factor(const velkor::sound::buffer_handle_t&, float) override {}
  void play_sound(const char*) override {}

  std::vector<voice_t> heard;
};

// The part names a voice and a unit kind: the kind speaks the voice, when the chain reaches it.
TEST_F(ActionPartCommands, AVoiceIsTheUnitKindsLineWhenReached) {
  HeardVoices voices;
  velkor::Interface::set_voice_player(&voices);
  constexpr std::int32_t kVoice = 14;
  constexpr std::int32_t kUnitKind = 0x21000101;
  facade_->voice(*facade_->wait_time(Queue(), 0.1), kVoice, kUnitKind);
  EXPECT_TRUE(voices.heard.empty());
  for (int i = 0; i < 5; ++i) Frame();
  velkor::Interface::set_voice_player(nullptr);
  velkor::Interface::speech_busy_times().clear();
  ASSERT_EQ(voices.heard.size(), 1u);
  EXPECT_EQ(voices.heard[0].line, kUnitKind);
  EXPECT_EQ(voices.heard[0].group, kVoice);
}

TEST_F(ActionPartCommands, EffectsLoadWhenReachedAndOnce) {
  auto& cache = facade_->view->effect_cache;
  facade_->preload_effects(*facade_->wait_time(Queue(), 0.1), {34, 41, 34});
  EXPECT_TRUE(cache.empty()) << "nothing loads before the chain gets there";
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(cache, (std::set<std::int32_t>{34, 41}));
  facade_->preload_effects(Queue(), {41, 40});
  EXPECT_EQ(cache, (std::set<std::int32_t>{34, 40, 41}));
}

}  // namespace
