/*
 * Checks which sound, voice, music and preload commands the sound parts record for a given user
 * and set of subjects. The table tests rebuild the subjects for each case, because hit level, held
 * state and kind decide what is heard. Silence is expected as an absent command, while an unset
 * sound name still produces one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/act/motion/sound_parts.h"
#include "tests/battle/act/part_fixture.h"

namespace {

namespace act = velkor::battle::act;

class SoundPartTest : public act_test::PartFixture {
 protected:
  act::subject_t& AddSubject(std::int32_t unit, std::int32_t kind) {
    action.subjects.emplace_back();
    act::subject_t& subject = action.subjects.back();
    subject.serial = unit;
    subject.kind = kind;
    return subject;
  }
};

TEST_F(SoundPartTest, AStrongOrHeavyHitSwapsASwappableSound) {
  struct Case {
    // A swap needs a swappable part and a hit that is heavy or of level 3. The low byte of the
    // user's side_word then picks the sound: 0x100 has a low byte of 0 and gives ef073, 0x01 gives
    // sb022.
    bool swappable;
    std::int32_t level;
    bool heavy;
    std::int32_t user_traits;
    const char* played;
  } cases[] = {
      {true, 3, false, 0, "ef073"},      // strong hit
      {true, 2, true, 0, "ef073"},       // heavy hit
      {true, 3, false, 0x100, "ef073"},  // only the low byte of the traits counts
      {true, 3, false, 0x01, "sb022"},
      {true, 2, false, 0x01, "se027"},   // level 2 and light: no swap
      {false, 3, true, 0x01, "se027"},   // not swappable
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.heavy << " " << c.user_traits);
    // Both lists are emptied together, since hit_subjects points at elements of subjects and would
    // otherwise keep addresses of removed ones.
    action.subjects.clear();
    action.hit_subjects.clear();
    Restart();
    action.user.side_word = c.user_traits;
    act::subject_t& subject = AddSubject(0x20000002, 7);
    subject.hit_level = c.level;
    subject.heavy = c.heavy ? 1 : 0;
    action.hit_subjects.push_back(&subject);
    auto part = NewPart<act::se_t>();
    part->sound = "se027";
    part->volume = 0.5f;
    part->swappable = c.swappable;
    Emit(*part, 0.25);
    const auto sounds = Commands("play_sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].text, c.played);
    // The part's volume of 0.5 applies only to its own sound; a swapped one plays at 1.0.
    EXPECT_EQ(sounds[0].numbers[0], std::string(c.played) == "se027" ? 0.5 : 1.0);
    EXPECT_EQ(sounds[0].queue, "B");
    EXPECT_EQ(sounds[0].start, 0.25);
  }
}

TEST_F(SoundPartTest, ASwappableSoundWithoutHitSubjectsPlaysItself) {
  auto part = NewPart<act::se_t>();
  part->sound = "se027";
  part->swappable = true;
  AddSubject(0x20000002, 7).hit_level = 3;  // not among the hit subjects
  Emit(*part, 0.0);
  ASSERT_EQ(Commands("play_sound").size(), 1u);
  EXPECT_EQ(Commands("play_sound")[0].text, "se027");
}

TEST_F(SoundPartTest, ANullSoundPlaysTheEmptyName) {
  Emit(*NewPart<act::se_t>(), 0.0);
  ASSERT_EQ(Commands("play_sound").size(), 1u);
  EXPECT_EQ(Commands("play_sound")[0].text, "");
}

TEST_F(SoundPartTest, AVoiceSpeaksUnlessItsSpeakerIsHeldOrSilent) {
  struct Case {
    // Speaker 0 is replaced by the user's kind, 5, before anything else is checked. If the kind is
    // the user's, the user's held flag decides; otherwise the first subject of that kind does.
    // With nobody of the kind there is no flag to read, so kind 9 speaks although everyone is
    // held.
    std::int32_t speaker;
    bool user_held, first_held, second_held;
    std::int32_t spoken;  // the kind that speaks, 0 for silence
  } cases[] = {
      {0, false, false, false, 5},   // the user's kind
      {0, true, false, false, 0},    // a held user
      {2, false, false, false, 0},   // kind 2 never speaks
      {7, false, true, false, 0},    // the first subject of kind 7 is held
      {7, false, false, true, 7},    // only the first subject of the kind counts
      {9, true, true, true, 9},      // nobody of kind 9: always
      {5, true, false, false, 0},    // the user's kind named outright
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speaker << " " << c.user_held << c.first_held << c.second_held);
    action.subjects.clear();
    Restart();
    action.user.kind = 5;
    action.user.held = c.user_held ? 1 : 0;
    // This subject must be added before the other one of kind 7, because only the first of a kind
    // is consulted.
    AddSubject(0x20000002, 7).held = c.first_held ? 1 : 0;
    AddSubject(0x20000003, 7).held = c.second_held ? 1 : 0;
    auto part = NewPart<act::voice_t>();
    part->voice = 12;
    part->speaker = c.speaker;
    Emit(*part, 0.5);
    const auto voices = Commands("voice");
    if (c.spoken == 0) {
      EXPECT_TRUE(voices.empty());
      // The remaining cases still have to run, so a silent one moves on instead of leaving the
      // test.
      continue;
    }
    ASSERT_EQ(voices.size(), 1u);
    // For voice commands the unit slot carries the speaking kind, not a serial.
    EXPECT_EQ(voices[0].unit, c.spoken);
    EXPECT_EQ(voices[0].numbers, std::vector<double>{12.0});
    EXPECT_EQ(voices[0].start, 0.5);
  }
}

TEST_F(SoundPartTest, TheMusicFadesOrStopsOnlyForItsTwoModes) {
  for (const std::int32_t mode : {0, 1, 2, 3}) {
    Restart();
    auto part = NewPart<act::resume_music_t>();
    part->mode = mode;
    Emit(*part, 0.0);
    const auto music = Commands("control_music");
    if (mode != 1 && mode != 2) {
      EXPECT_TRUE(music.empty()) << mode;
      continue;
    }
    ASSERT_EQ(music.size(), 1u) << mode;
    // Mode 1 hands over 0.0 and mode 2 hands over 1.0; modes on either side of them send nothing.
    EXPECT_EQ(music[0].numbers, std::vector<double>{mode == 1 ? 0.0 : 1.0});
  }
}

TEST_F(SoundPartTest, OnlyTheFirstPreloadFindsTheList) {
  action.preloads = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{41, 700});
  const act::preload_t part;
  // The first call takes the list out of the action and leaves the pointer empty, so the second
  // finds nothing to load. The part is const, so the action alone remembers this. There is no
  // Restart between the calls, so the count of one covers both.
  Emit(part, 0.0);
  Emit(part, 0.0);
  const auto loads = Commands("preload_effects");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].numbers, (std::vector<double>{41.0, 700.0}));
  EXPECT_FALSE(action.preloads);
}

}  // namespace
