/*
 * Checks which cue numbers a unit ends up speaking and at what moment. settle_cues reduces a cue
 * list and a choice list to the final cues, push_voice_cues places one speaker's cues on the
 * chains, and speak_action_cues does so for the subjects, pushed units and user of an action. The
 * fixture starts the chains and reads each cue back with the wait before it, so a test pushes
 * first and calls Spoken once afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/voice_cues.h"
#include "tests/battle/act/suborder_chains_fixture.h"
#include "vlib/random/random_engine.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

constexpr std::int32_t kKind = 0x21000140;
constexpr std::int32_t kUserKind = 0x21000101;
constexpr std::uint32_t kSpeaks = 0x00200000;  // byte 0x46 bit 5 of the unit record

class VoiceCuesTest : public act_test::SuborderChainsTest {
 protected:
  VoiceCuesTest() {
    speaking_.flags1 = kSpeaks;
    action_.user.kind = kUserKind;
  }

  // Each spoken cue as "kind/cue@moment".
  std::vector<std::string> Spoken() {
    Start();
    return PlayedAfterWaits([](const played_command_t& command, double wait) {
      // Number 0 of the command is the speaking kind and number 2 the cue. They are stored as
      // doubles and cast back, so the text has no decimals and matches what At builds.
      return std::to_string(static_cast<std::int32_t>(command.numbers.at(0))) + "/" +
             std::to_string(static_cast<std::int32_t>(command.numbers.at(2))) + "@" + std::to_string(wait);
    });
  }
  std::string At(std::int32_t kind, std::int32_t cue, double seconds) const {
    return std::to_string(kind) + "/" + std::to_string(cue) + "@" + std::to_string(seconds);
  }
  // The speaker refers to its lists instead of owning them, so they are parked in lists_. That has
  // to be a deque: adding to its end leaves references to earlier elements valid, where a growing
  // vector would move them and break speakers made before.
  act::voice_speaker_t Speaker(std::vector<std::int32_t> cues, std::vector<std::int32_t> choices = {}) {
    const std::vector<std::int32_t>& kept_cues = lists_.emplace_back(std::move(cues));
    const std::vector<std::int32_t>& kept_choices = lists_.emplace_back(std::move(choices));
    return {kKind, &speaking_, false, kept_cues, kept_choices};
  }
  // Fresh chains for another case.
  void Renew() {
    view.play_log.clear();
    first_start = std::make_shared<velkor::driver::node_t>();
    second_start = std::make_shared<velkor::driver::node_t>();
    // The chains are anchored to the start nodes, so both nodes are replaced first and the new
    // chains are built on them.
    chains = {{&view, view.first_driver().push(first_start)}, {&view, view.second_driver().push(second_start)}};
  }
  // The argument t is the extra delay which, in the cases below, reaches only opening cues.
  void Push(const act::voice_speaker_t& speaker, double t = 0.0) {
    act::push_voice_cues({view, chains, action_, timing}, speaker, t);
  }

  velkor::info::unitinf_t speaking_{};
  act::action_t action_;
  // The lists the speakers look at.
  std::deque<std::vector<std::int32_t>> lists_;
};

// The settled list comes out sorted and without duplicates. A choice joins the cues before the
// exclusions run, so cue 16 with the single choice 15 ends as 15 alone. Choices are sorted and
// made unique too: {5, 0, 5, 0} becomes {0, 5}, the leading 0 is dropped and 5 is left.
TEST_F(VoiceCuesTest, ChoicesAndExclusionsSettleTheCues) {
  struct row_t {
    const char* name;
    std::vector<std::int32_t> cues, choices, settled;
  };
  const std::vector<row_t> rows = {
      {"15 drops 16 and 17", {17, 16, 15}, {}, {15}},
      {"16 drops 17", {17, 16}, {}, {16}},
      {"33 drops 34", {34, 33, 20}, {}, {20, 33}},
      {"34 alone stays", {34}, {}, {34}},
      {"duplicates go", {20, 7, 20, 7}, {}, {7, 20}},
      {"the one choice left after the leading 0 is always added", {}, {5, 0, 5, 0}, {5}},
      {"a choice of 0 alone adds nothing", {3}, {0}, {3}},
      {"an added choice takes part in the exclusions", {16}, {15}, {15}},
  };
  for (const row_t& row : rows) {
    std::vector<std::int32_t> cues = row.cues;
    std::vector<std::int32_t> choices = row.choices;
    act::settle_cues(cues, choices);
    EXPECT_EQ(cues, row.settled) << row.name;
  }
}

TEST_F(VoiceCuesTest, OneOfSeveralChoicesIsDrawnFromTheGlobalEngine) {
  const velkor::random_seed128_t seed{0x9E3779B9u, 0x7F4A7C15u, 0x6A09E667u, 0xBB67AE85u};
  // Seeding twice with the same value lets the test look at the first draw and then have
  // settle_cues make that same draw. The choices {40, 0, 9, 21} reduce to {9, 21, 40}, so a draw
  // with remainder 1 picks 21. A change in the number of draws before the pick would show up here.
  velkor::seed_global_random_engine(seed);
  const std::uint32_t draw = velkor::random_u32();
  velkor::seed_global_random_engine(seed);
  std::vector<std::int32_t> cues;
  std::vector<std::int32_t> choices{40, 0, 9, 21};
  act::settle_cues(cues, choices);
  EXPECT_EQ(cues, (std::vector<std::int32_t>{std::vector<std::int32_t>{9, 21, 40}[draw % 3]}));
}

TEST_F(VoiceCuesTest, OpeningAndClosingCuesHaveMomentsOfTheirOwnAndTheRestStartTogether) {
  struct row_t {
    std::uint8_t flags;
    std::vector<std::int32_t> cues;
    double t;
    std::vector<std::string> spoken;
  };
  const auto& m = timing.moments;
  // Flag 0x01 sends cues 12 and 13 to moment 1 plus t, and flag 0x02 sends 33 and 34 to moment 8.
  // Without its flag a cue falls back to moment 3 with the rest, and t is then ignored: cue 12
  // with flags 0 and t 0.4 starts at exactly moment 3.
  const std::vector<row_t> rows = {
      {0x01, {13, 12, 20, 33}, 0.4, {At(kKind, 12, m[1] + 0.4), At(kKind, 13, m[1] + 0.4), At(kKind, 20, m[3]), At(kKind, 33, m[3])}},
      {0x02, {12, 33, 20}, 0.4, {At(kKind, 12, m[3]), At(kKind, 20, m[3]), At(kKind, 33, m[8])}},
      {0x03, {34, 13}, 0.0, {At(kKind, 13, m[1]), At(kKind, 34, m[8])}},
      {0x00, {12}, 0.4, {At(kKind, 12, m[3])}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.spoken.front());
    Renew();
    action_.flags = row.flags;
    Push(Speaker(row.cues), row.t);
    std::vector<std::string> spoken = Spoken();
    // Both lists are sorted because the rows fix the moment of each cue, not the order in which
    // cues of one moment are logged.
    std::sort(spoken.begin(), spoken.end());
    std::vector<std::string> expected = row.spoken;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(spoken, expected);
  }
}

// The first three speakers have cue 15, which would be spoken but for their one obstacle, and the
// fourth has a record that speaks but no cues. All are pushed on the same chains, so one playback
// covers the four cases.
TEST_F(VoiceCuesTest, HeldOrVoicelessUnitsSpeakNothing) {
  velkor::info::unitinf_t mute{};
  act::voice_speaker_t held = Speaker({15});
  held.held = true;
  act::voice_speaker_t no_record = Speaker({15});
  no_record.info = nullptr;
  act::voice_speaker_t silent_record = Speaker({15});
  silent_record.info = &mute;
  for (const act::voice_speaker_t& speaker : {held, no_record, silent_record, Speaker({}, {})}) Push(speaker);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(VoiceCuesTest, SubjectsThenTheirPileUpsAtTheLinksStartThenTheUserSpeak) {
  action_.flags = 0x01;
  // These references into the vectors stay valid because nothing more is added to subjects or
  // links before they are last used.
  act::subject_t& subject = action_.subjects.emplace_back();
  subject.kind = kKind;
  subject.info = &speaking_;
  subject.cues = {16};
  act::pre_unit_t pushed_snapshot;
  pushed_snapshot.kind = kKind + 1;
  pushed_snapshot.info = &speaking_;
  pushed_snapshot.cues = {12};
  act::pileup_link_t& link = subject.links.emplace_back();
  link.second = std::make_shared<act::pileup_t>(pushed_snapshot);
  link.start = 0.4;
  action_.user.info = &speaking_;
  // A single choice needs no draw from the random engine, so the result does not depend on its
  // state.
  action_.user.cue_choices = {2};
  act::speak_action_cues(view, chains, action_, timing);
  const auto& m = timing.moments;
  std::vector<std::string> spoken = Spoken();
  std::sort(spoken.begin(), spoken.end());
  // The link's start of 0.4 is added to the pushed unit's opening cue only. With moment 1 at 1.5
  // seconds, cue 12 comes at 1.9, while the subject and the user speak at moment 3.
  std::vector<std::string> expected{At(kKind, 16, m[3]), At(kKind + 1, 12, m[1] + 0.4), At(kUserKind, 2, m[3])};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(spoken, expected);
  // Settling sorts and removes entries in place, so it must work on a copy of the snapshot's cues.
  EXPECT_EQ(subject.cues, std::vector<std::int32_t>{16}) << "the snapshot's own list is left as it was";
}

}  // namespace
