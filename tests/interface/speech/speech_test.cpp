// Voice lines of units: spacing per speaker on the process clock, immediate kinds, the extra
// sound of kinds 33 and 34, follow-up cues and their busy times, lists of candidates and the
// manager's life, all over a recording voice player and a hand-set clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interface/speech/speak.h"
#include "interface/speech/voice_player.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "scene/core/core.h"
#include "scene/node/frame_state.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using velkor::Interface::follow_ups_t;
using velkor::Interface::speak_list;
using velkor::Interface::speak_one;
using velkor::Interface::speak_t;
using velkor::Interface::speech_busy_times;
using velkor::sound::voice_t;

// The speaker travels in `line` and the kind in `group`, which is how Keys and both test players
// read them back; `sub` stays 0.
voice_t Cue(std::int32_t speaker, std::int32_t kind) { return voice_t{speaker, 0, kind}; }

using cue_keys_t = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Speaker and kind of each cue.
cue_keys_t Keys(const std::vector<voice_t>& cues) {
  cue_keys_t keys;
  for (const voice_t& cue : cues) keys.emplace_back(cue.line, cue.group);
  return keys;
}

// The defaulted equality compares `at` exactly. Tests that compare whole records therefore step
// the clock by binary fractions such as 0.125 and 0.25; where steps of 0.01 add up, the time is
// checked with EXPECT_NEAR instead.
struct heard_t {
  std::int32_t speaker;
  std::int32_t kind;
  double at;
  friend bool operator==(const heard_t&, const heard_t&) = default;
};

// GoogleTest finds this through the type's namespace and prints readable records when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const heard_t& heard) {
  return out << "{speaker " << heard.speaker << ", kind " << heard.kind << ", at " << heard.at << "}";
}

// Every cue has a line except those of the kinds it is told are silent; of several candidates
// it plays the first that has one.
class RecordingVoicePlayer : public velkor::Interface::voice_player_t {
 public:
  // A silent kind returns a null handle and leaves no record. Otherwise the time comes from the
  // process clock, which the fixture moves by hand.
  velkor::sound::buffer_handle_t play(const voice_t& cue) override {
    if (silent_kinds.count(cue.group) != 0) return nullptr;
    heard.push_back({cue.line, cue.group, GetElapsedTime()});
    return std::make_shared<velkor::sound::buffer_t>();
  }
  // The whole list is recorded before anything plays, so `offered` also shows lists of which no
  // cue had a line. Since each candidate goes through play(), `heard` gains at most one entry per
  // call, and an empty result says that all were silent.
  velkor::sound::play_result_t play_one_of(const std::vector<voice_t>& cues) override {
    offered.push_back(cues);
    for (const voice_t& cue : cues) {
      if (auto line = play(cue)) return {std::move(line), cue.line, cue.sub, cue.group};
    }
    return {};
  }
  // Null lines are skipped, so `factors` holds one entry for each call made with a real line.
  void set_volume_factor(const velkor::sound::buffer_handle_t& line, float factor) override {
    if (line) factors.push_back(factor);
  }
  void play_sound(const char* name) override { sounds.emplace_back(name); }

  std::set<std::int32_t> silent_kinds;
  std::vector<heard_t> heard;
  std::vector<std::vector<voice_t>> offered;
  std::vector<float> factors;
  std::vector<std::string> sounds;
};

// Plays every cue with one kept line and only counts, so that it asks the heap for nothing.
class QuietVoicePlayer : public velkor::Interface::voice_player_t {
 public:
  velkor::sound::buffer_handle_t play(const voice_t& cue) override {
    // The test reserves room for this vector beforehand; without that, growing it would be counted
    // as an allocation of the speech code.
    played.push_back({cue.line, cue.group, GetElapsedTime()});
    return line;
  }
  velkor::sound::play_result_t play_one_of(const std::vector<voice_t>& cues) override {
    // Takes the first candidate without looking at the others, so the list must not be empty.
    return {play(cues.front()), cues.front().line, cues.front().sub, cues.front().group};
  }
  void set_volume_factor(const velkor::sound::buffer_handle_t&, float) override {}
  void play_sound(const char*) override {}

  velkor::sound::buffer_handle_t line = std::make_shared<velkor::sound::buffer_t>();
  std::vector<heard_t> played;
};

class SpeechTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the manual source is already in place when the
  // clock restarts, and each test starts at time 0 with no speaker busy.
  SpeechTest() : core_(velkor::pre_shared::make<velkor::core::core_t>(nullptr, nullptr)) {
    platform::clock::ProcessClock().restart();
    speech_busy_times().clear();
    velkor::Interface::set_voice_player(&player_);
  }
  ~SpeechTest() override {
    // The registered pointer leads to a member of this fixture, so it is withdrawn before the
    // members are destroyed.
    velkor::Interface::set_voice_player(nullptr);
    core_.reset();
    speech_busy_times().clear();
    platform::clock::ProcessClock().restart();
  }

  // The clock moves on by `seconds`, then one frame passes; game time runs unless told.
  void Frame(double seconds, bool running = true) {
    // The clock moves first, so whatever runs in the frame already reads the new time: a line due
    // at 0.25 starts in the frame that reaches 0.25, not in the one after.
    source_.advance(seconds);
    velkor::inputter::state_t state;
    state.dt = seconds;
    // While game time stands, `elapsed` is 0 but `dt` and the clock still carry the full step.
    // That difference is what tells waiting by the process clock from waiting by game time.
    state.elapsed = running ? seconds : 0.0;
    state.running = running;
    core_->advancers->advance_all(state);
  }
  void Frames(int count, double seconds) {
    for (int i = 0; i < count; ++i) Frame(seconds);
  }
  void Speak(const voice_t& cue, const follow_ups_t& follow_ups = {}) { speak_one(core_.get(), cue, follow_ups); }

  // The order of declaration matters: scoped_ points at source_, so it must be built after it and
  // destroyed before it, and core_ comes last so that it goes first.
  platform::clock::ManualSource source_;
  platform::clock::ScopedSource scoped_{&source_};
  RecordingVoicePlayer player_;
  std::shared_ptr<velkor::core::core_t> core_;
};

TEST_F(SpeechTest, SpacedLinesOfOneSpeakerStartAQuarterSecondApartAndTheManagerGoesWithTheLastQueue) {
  Speak(Cue(5, 2));
  // The first line made speaker 5 busy until 0.25, so this one is queued, and queueing it is what
  // creates the manager.
  Speak(Cue(5, 20));
  ASSERT_EQ(player_.heard, (std::vector<heard_t>{{5, 2, 0.0}}));
  ASSERT_NE(speak_t::current(), nullptr);
  EXPECT_EQ(speak_t::current()->queues.at(5).size(), 1u);

  // Twenty-four steps reach 0.24, just short of 0.25; the single step after them gets there.
  Frames(24, 0.01);
  EXPECT_EQ(player_.heard.size(), 1u) << "a line must not start before its speaker's busy time";

  Frame(0.01);
  ASSERT_EQ(player_.heard.size(), 2u);
  EXPECT_EQ(player_.heard[1].kind, 20);
  EXPECT_NEAR(player_.heard[1].at, 0.25, 1e-9);
  EXPECT_EQ(speak_t::current(), nullptr) << "the manager leaves in the frame its last queue empties";
  EXPECT_EQ(player_.factors, (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(SpeechTest, TheManagerGoesByTheProcessClockWhileGameTimeStands) {
  Speak(Cue(5, 2));
  // A negative kind is a valid spaced kind; it is kind 0 that counts as no kind and is dropped.
  Speak(Cue(5, -3));
  // The step of 0.3 passes the busy time of 0.25 on the clock alone, as the frame's elapsed game
  // time is 0.
  Frame(0.3, false);
  ASSERT_EQ(player_.heard.size(), 2u);
  EXPECT_EQ(player_.heard[1].kind, -3);
}

TEST_F(SpeechTest, ImmediateKindsPlayWhileTheSpeakerIsBusyAndPushItsBusyTime) {
  Speak(Cue(5, 1));
  source_.advance(0.125);
  for (std::int32_t kind : {1, 3, 14}) {
    SCOPED_TRACE(kind);
    Speak(Cue(5, kind));
    EXPECT_EQ(player_.heard.back(), (heard_t{5, kind, 0.125}));
  }
  // All three lines start at 0.125 and each gives 0.125 + 0.25 = 0.375, so lines at the same
  // moment do not add up. The numbers are exact in binary, hence the plain equality.
  EXPECT_EQ(speech_busy_times().at(5), 0.375);
  EXPECT_EQ(speak_t::current(), nullptr) << "immediate lines need no manager";

  // A spaced line now waits for the busy time the immediate ones pushed.
  Speak(Cue(5, 15));
  // This reaches 0.25, when the first line's busy time would have ended; the count stays at four
  // because the speaker is now busy until 0.375.
  Frame(0.125);
  EXPECT_EQ(player_.heard.size(), 4u);
  Frame(0.125);
  ASSERT_EQ(player_.heard.size(), 5u);
  EXPECT_EQ(player_.heard.back().kind, 15);
}

TEST_F(SpeechTest, KindsThirtyThreeAndThirtyFourAlsoPlayTheirSound) {
  const struct {
    std::int32_t kind;
    std::size_t sounds;
  } cases[] = {{32, 0}, {33, 1}, {34, 1}, {35, 0}};
  // Each case gets a fresh speaker, so no line is held back by the busy time of the case before.
  std::int32_t speaker = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    player_.sounds.clear();
    Speak(Cue(speaker++, c.kind));
    EXPECT_EQ(player_.sounds, std::vector<std::string>(c.sounds, "sc025"));
  }
  // Only a line that plays brings the sound.
  player_.sounds.clear();
  // The speaker has reached 5 and has said nothing yet, so the line is tried at once; the missing
  // sound comes from the silent kind and not from a wait.
  player_.silent_kinds = {33};
  Speak(Cue(speaker, 33));
  EXPECT_TRUE(player_.sounds.empty());
}

TEST_F(SpeechTest, AFollowUpAnswersAQuarterSecondLaterButNeverCutsItsSpeakersOwnWait) {
  // The key is the kind of the line that played, the value the speaker and kind that answer: after
  // a line of kind 2, speaker 9 says kind 21.
  const follow_ups_t answer{{2, {9, 21}}};
  Speak(Cue(5, 2), answer);
  // Speaker 9 has said nothing yet; its busy time is set in advance so that its answer waits for
  // the line it answers.
  EXPECT_NEAR(speech_busy_times().at(9), 0.25, 1e-9);
  Frame(0.25);
  EXPECT_EQ(player_.heard, (std::vector<heard_t>{{5, 2, 0.0}, {9, 21, 0.25}}));

  // Speaker 9 is busy for longer than the answered line: its own time stands.
  speech_busy_times()[9] = 2.0;
  // The clock is now at 0.5, so the answer to the next line would be due at 0.75. Speaker 9's own
  // 2.0 is later and wins: the frame to 1.5 brings nothing new, and the one to 2.0 plays the
  // answer.
  Frame(0.25);
  Speak(Cue(5, 2), answer);
  EXPECT_DOUBLE_EQ(speech_busy_times().at(9), 2.0);
  Frame(1.0);
  EXPECT_EQ(player_.heard.size(), 3u);
  Frame(0.5);
  ASSERT_EQ(player_.heard.size(), 4u);
  EXPECT_EQ(player_.heard.back(), (heard_t{9, 21, 2.0}));
}

TEST_F(SpeechTest, AnImmediateFollowUpPlaysAtOnceAndOnlyLinesThatPlayAreAnswered) {
  // Kind 20 is spaced but its speaker is free, so it starts at once; kind 4 is immediate, so the
  // answer does not take the usual quarter second and both are heard at 0.0.
  Speak(Cue(5, 20), {{20, {9, 4}}});
  EXPECT_EQ(player_.heard, (std::vector<heard_t>{{5, 20, 0.0}, {9, 4, 0.0}}));

  player_.heard.clear();
  player_.silent_kinds = {22};
  // The answer's kind 4 is not silent itself, so an empty record shows that the answer was not
  // even tried.
  Speak(Cue(6, 22), {{22, {9, 4}}});
  EXPECT_TRUE(player_.heard.empty());
  EXPECT_EQ(speech_busy_times().count(6), 0u) << "a line that does not play leaves the busy time";
}

TEST_F(SpeechTest, CuesWithoutSpeakerOrKindAreDropped) {
  Speak(Cue(0, 2));
  Speak(Cue(5, 0));
  // The list mixes immediate and spaced kinds, so both halves of the list handling must drop such
  // cues. That `offered` stays empty shows they go before the player is asked.
  std::vector<voice_t> list{Cue(0, 1), Cue(5, 0), Cue(0, 20)};
  speak_list(core_.get(), list, {});
  EXPECT_TRUE(player_.heard.empty());
  EXPECT_TRUE(player_.offered.empty());
  EXPECT_TRUE(speech_busy_times().empty());
}

TEST_F(SpeechTest, AListWithOnlyImmediateCuesPlaysOneOfThemAndMakesNoManager) {
  // Three different speakers, all with immediate kinds: one line is chosen for the whole list, not
  // one for each speaker. The list is used up by the call.
  std::vector<voice_t> list{Cue(3, 1), Cue(4, 5), Cue(5, 14)};
  speak_list(core_.get(), list, {});
  EXPECT_EQ(player_.heard.size(), 1u);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(speak_t::current(), nullptr);
}

TEST_F(SpeechTest, AListPlaysOneImmediateCueThenOneCuePerSpeakerInAscendingOrder) {
  // The immediate cues are {3, 1} and {5, 5}. {3, 1} at the front changes places with {3, 20} at
  // the back, giving {3, 20}, {7, 2}, {3, 21} and then {5, 5}, {3, 1}. This is why {5, 5} is
  // offered first, and why speaker 3's group starts with kind 20 although 21 came earlier in the
  // list.
  std::vector<voice_t> list{Cue(3, 1), Cue(7, 2), Cue(3, 21), Cue(5, 5), Cue(3, 20)};
  speak_list(core_.get(), list, {});
  // The partition swaps the first immediate cue with the last spaced one until they meet.
  EXPECT_EQ(Keys(list), (cue_keys_t{{3, 20}, {7, 2}, {3, 21}}));
  ASSERT_EQ(player_.offered.size(), 3u);
  EXPECT_EQ(Keys(player_.offered[0]), (cue_keys_t{{5, 5}, {3, 1}}));
  EXPECT_EQ(Keys(player_.offered[1]), (cue_keys_t{{3, 20}, {3, 21}}));
  EXPECT_EQ(Keys(player_.offered[2]), (cue_keys_t{{7, 2}}));
  // Speaker 3 can still speak at 0.0 because the immediate line that played was speaker 5's. Had
  // {3, 1} played, speaker 3 would be busy and its group would have to wait.
  EXPECT_EQ(player_.heard, (std::vector<heard_t>{{5, 5, 0.0}, {3, 20, 0.0}, {7, 2, 0.0}}));
}

TEST_F(SpeechTest, ABusySpeakersGroupWaitsAsOneEntryAndPlaysOneCue) {
  Speak(Cue(3, 2));
  std::vector<voice_t> list{Cue(3, 20), Cue(3, 21), Cue(7, 22)};
  // Speaker 3 is busy until 0.25, so its two cues wait together, while speaker 7 is free and
  // speaks at once.
  speak_list(core_.get(), list, {{20, {7, 30}}});
  EXPECT_EQ(player_.heard, (std::vector<heard_t>{{3, 2, 0.0}, {7, 22, 0.0}}));
  ASSERT_NE(speak_t::current(), nullptr);
  EXPECT_EQ(speak_t::current()->queues.at(3).size(), 1u);

  // Speaker 3's group plays its first cue; the follow-up it brings waits for speaker 7.
  Frame(0.25);
  EXPECT_EQ(player_.heard.back(), (heard_t{3, 20, 0.25}));
  // The answer to a line begun at 0.25 is due at 0.25 + 0.25 = 0.5. The total of four lines shows
  // that kind 21 went with its group and was not kept for later.
  Frame(0.25);
  EXPECT_EQ(player_.heard.back(), (heard_t{7, 30, 0.5}));
  EXPECT_EQ(player_.heard.size(), 4u);
}

TEST_F(SpeechTest, AQueuedEntryThatPlaysNothingIsConsumedAtOnce) {
  Speak(Cue(5, 2));
  player_.silent_kinds = {20};
  Speak(Cue(5, 20));
  Speak(Cue(5, 21));
  // Kind 20 is tried in this frame, plays nothing and so sets no busy time; the loop can go on to
  // kind 21 at the same moment instead of a quarter second later.
  Frame(0.25);
  EXPECT_EQ(player_.heard, (std::vector<heard_t>{{5, 2, 0.0}, {5, 21, 0.25}}));
}

TEST_F(SpeechTest, ANewManagerComesWithTheNextQueuedCue) {
  Speak(Cue(5, 2));
  Speak(Cue(5, 20));
  Frame(0.25);
  ASSERT_EQ(speak_t::current(), nullptr);
  // The line that emptied the last queue started at 0.25 and keeps the speaker busy until 0.5. The
  // busy times outlive the manager, so this cue still has to wait, and that needs a new manager.
  Speak(Cue(5, 21));
  ASSERT_NE(speak_t::current(), nullptr);
  Frame(0.25);
  EXPECT_EQ(player_.heard.back(), (heard_t{5, 21, 0.5}));
}

// Every action hands its cues over as a list: once a list of each sort has passed, the next asks
// the heap for nothing and plays what the first did.
TEST_F(SpeechTest, AWarmListAllocatesNothing) {
  QuietVoicePlayer quiet;
  // Five passes of three lines make 15 records, so the vector does not grow while allocations are
  // counted.
  quiet.played.reserve(64);
  velkor::Interface::set_voice_player(&quiet);
  const std::vector<voice_t> cues{Cue(3, 1), Cue(7, 2), Cue(3, 21), Cue(5, 5), Cue(3, 20)};
  std::vector<voice_t> list;
  list.reserve(cues.size());
  const auto pass = [&] {
    // speak_list takes cues out of the list, so each pass fills it again; the capacity reserved
    // above makes that free of allocations.
    list.assign(cues.begin(), cues.end());
    speak_list(core_.get(), list, {});
    // A whole second passes every busy time, so each pass starts with free speakers and takes the
    // same path.
    Frame(1.0);
  };
  pass();
  pass();
  // The last three records are the second pass's lines. They are copied before the counter starts,
  // so the copy itself is not counted.
  const std::vector<heard_t> warm(quiet.played.end() - 3, quiet.played.end());
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_EQ(allocations.count(), 0);
  ASSERT_EQ(quiet.played.size(), 15u);
  // Records 0 to 5 belong to the two warm-up passes. From 6 on, i % 3 gives the place within a
  // pass; the times are not compared because they differ from pass to pass.
  for (std::size_t i = 6; i < quiet.played.size(); ++i) {
    EXPECT_EQ(quiet.played[i].speaker, warm[i % 3].speaker);
    EXPECT_EQ(quiet.played[i].kind, warm[i % 3].kind);
  }
  EXPECT_EQ(speak_t::current(), nullptr) << "the manager left with its last queue";
}

}  // namespace
