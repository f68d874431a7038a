/*
 * Builds motion tables from small JSON texts, a patched binary file or the sample archive, and
 * checks the records that come out. A definition is an array: an optional number, a name slot,
 * then events. Timing events set an anchor and a time under which later parts and the end are
 * filed, modifier bits choose the lists, and the low bits of an event's code choose the class of
 * part. OneDefinition and PartOf wrap the usual case of one motion with variant 0. The bad input
 * tests expect faulty entries to be skipped or read as zero, with the rest of the table still
 * usable.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "battle/act/motion/motion.h"
#include "battle/act/motion/motion_parts.h"
#include "tests/battle/act/motion_json.h"
#include "tests/battle/sample_archive_fixture.h"
#include "vlib/files/resource_names.h"

namespace {

namespace act = velkor::battle::act;
using act_test::MotionsFromJson;

constexpr std::uint32_t kAttack = 0x23000001;  // 587202561

// The one part of a list, or null when the list does not hold exactly one.
template <typename Part>
const Part* OnlyPart(const act::part_list_t& list, std::uint32_t anchor, double time) {
  // Parts are counted over the whole list first, so a part filed under a second anchor or time
  // makes the lookup fail instead of going unnoticed.
  std::size_t count = 0;
  for (const auto& [flags, times] : list)
    for (const auto& [at, group] : times) count += group.size();
  if (count != 1) return nullptr;
  const auto group = list.find(anchor);
  // find and count are used because the list is const and operator[] would have to insert.
  if (group == list.end() || group->second.count(time) == 0) return nullptr;
  // The pointer is null for a part of another class. It borrows from the list, so the motion map
  // must stay alive while it is used.
  return dynamic_cast<const Part*>(group->second.at(time).front().get());
}

std::size_t PartCount(const act::part_list_t& list) {
  std::size_t count = 0;
  for (const auto& [flags, times] : list)
    for (const auto& [at, group] : times) count += group.size();
  return count;
}

// One definition under motion 587202561, variant 0.
act::motion_map_t OneDefinition(const std::string& elements) {
  // The argument is the JSON text of the whole definition array, brackets included.
  return MotionsFromJson(R"({"587202561": {"0": )" + elements + "}}");
}

TEST(MotionTableLookup, AVariantFallsBackToTheCommonDefinitionButNotTheOtherWay) {
  const act::motion_map_t motions = MotionsFromJson(R"({
    "587202561": {"0": ["common"]},
    "587202563": {"5": ["five"]},
    "587202565": {"0": ["plain"], "5": ["own"]}})");
  struct Case {
    std::uint32_t id, variant;
    const char* name;  // null: not found
  } cases[] = {
      {0x23000001, 0, "COMMON"}, {0x23000001, 5, "COMMON"}, {0x23000003, 5, "FIVE"}, {0x23000003, 0, nullptr},
      {0x23000003, 7, nullptr},  {0x23000005, 5, "OWN"},    {0x23000005, 7, "PLAIN"}, {0x23000009, 0, nullptr},
  };
  for (const Case& c : cases) {
    // The exact variant is tried first, then variant 0, and otherwise the result is null. So
    // 0x23000001 with variant 5 gives "COMMON", while 0x23000003, which has only variant 5, gives
    // nothing for 0 or 7. The names come back in upper case.
    const act::motion_t* found = act::find_motion(motions, c.id, c.variant);
    if (c.name == nullptr) {
      EXPECT_EQ(found, nullptr) << std::hex << c.id << " variant " << c.variant;
    } else {
      ASSERT_NE(found, nullptr) << std::hex << c.id << " variant " << c.variant;
      EXPECT_EQ(found->name, c.name);
    }
  }
}

TEST(MotionTableDefinition, NumberNullNameSlotTimingAndSound) {
  // 257 is 0x101: its anchor bit 0x100 makes it a timing event, and its low bits make no step
  // part, which is why the sound is the only part found. The null fills the name slot without
  // giving a name.
  const act::motion_map_t motions = OneDefinition(R"([12, null, [257, 0.3], [3, "se027"]])");
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->number, 12u);
  EXPECT_TRUE(motion->name.empty());
  const auto* sound = OnlyPart<act::se_t>(motion->parts, 0x100, 0.3);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->sound, "se027");
  EXPECT_EQ(sound->volume, 1.0f);
  EXPECT_FALSE(sound->swappable);
}

TEST(MotionTableDefinition, WithoutANumberTheFirstEventIsTakenAsTheNameAndToldOnce) {
  // Capturing has to start before the table is read, since the message is written during reading.
  testing::internal::CaptureStderr();
  const act::motion_map_t motions = OneDefinition(R"([[3, "se027"]])");
  const std::string log = testing::internal::GetCapturedStderr();
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->number, 0u);
  EXPECT_TRUE(motion->name.empty());
  // The number may be left out, but the name slot is still there, so the sound event is used up by
  // that slot and makes no part.
  EXPECT_EQ(PartCount(motion->parts), 0u);
  EXPECT_NE(log.find("0x23000001"), std::string::npos) << log;
}

TEST(MotionTableDefinition, NamesAreUpperCasedLeavingDoubleByteCharactersIntact) {
  // "ビ" is 0x83 0x72 in code page 932: its second byte is an 'r' that must stay. The JSON is
  // UTF-8; the data tool writes the name in code page 932.
  const act::motion_map_t motions = OneDefinition(reinterpret_cast<const char*>(u8R"(["attack0ビ"])"));
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  // Raising letters byte by byte would turn the second byte 0x72 into 0x52 and change the
  // character; only the real letters before it may change.
  EXPECT_EQ(motion->name, "ATTACK0ビ");
}

TEST(MotionTableDefinition, ANameSlotThatIsNotAStringGivesNoName) {
  const act::motion_map_t motions = OneDefinition(R"([1, 7, [3, "se027"]])");
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  EXPECT_TRUE(motion->name.empty());
  // The 7 uses up the name slot, so the sound event after it is read as an event and makes its
  // part.
  EXPECT_EQ(PartCount(motion->parts), 1u);
}

TEST(MotionTableRouting, ModifierBitsChooseTheLists) {
  struct Case {
    std::uint32_t code;
    std::size_t parts, staged, marked, unmarked, moved, still;
  } cases[] = {
      {0x10000 | 0x4000000 | 1, 0, 1, 1, 0, 0, 0},
      {0x20000 | 0x10000 | 3, 0, 1, 0, 1, 0, 0},
      {0x80000 | 0x100000 | 3, 0, 0, 0, 0, 1, 0},
      {0x100000 | 3, 0, 0, 0, 0, 0, 1},
      {0x20000 | 0x80000 | 3, 0, 0, 0, 1, 0, 0},
      {0x200000 | 3, 1, 0, 0, 0, 0, 0},
  };
  // Bit 0x10000 adds the staged list, and 0x4000000 or 0x20000 the marked or unmarked one, so one
  // event can land in two lists. The bits 0x80000 and 0x100000 for moved and still count when none
  // of those is set, moved first. An event with none of these bits, like the last row, goes to the
  // common list.
  for (const Case& c : cases) {
    const act::motion_map_t motions = OneDefinition("[0, null, [" + std::to_string(c.code) + "]]");
    const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
    ASSERT_NE(motion, nullptr);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PartCount(motion->parts), c.parts);
    EXPECT_EQ(PartCount(motion->staged_parts), c.staged);
    EXPECT_EQ(PartCount(motion->marked_parts), c.marked);
    EXPECT_EQ(PartCount(motion->unmarked_parts), c.unmarked);
    EXPECT_EQ(PartCount(motion->moved_parts), c.moved);
    EXPECT_EQ(PartCount(motion->still_parts), c.still);
  }
}

TEST(MotionTableRouting, EveryListEntryIsAPartOfItsOwn) {
  const act::motion_map_t motions = OneDefinition("[0, null, [" + std::to_string(0x10000 | 0x4000000 | 1) + "]]");
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  const auto* staged = OnlyPart<act::step_t>(motion->staged_parts, 0x100, 0.0);
  const auto* marked = OnlyPart<act::step_t>(motion->marked_parts, 0x100, 0.0);
  ASSERT_NE(staged, nullptr);
  ASSERT_NE(marked, nullptr);
  // Sharing one object between the lists would pass the checks above, so the addresses are
  // compared too.
  EXPECT_NE(staged, marked);
  EXPECT_TRUE(motion->has_timing);
}

TEST(MotionTableTiming, TimingEventsSetTheStateThatPartsAndTheEndAreFiledUnder) {
  // 0x201 at 0.4, then 0x401 without an item: time back to 0.0, flags 0x400.
  const act::motion_map_t motions = OneDefinition(R"([0, null, [513, 0.4], [3, "a"], [1025], [3, "b"],
                                                      [6144, 0.7], [3, "c"], [65664]])");
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  const act::part_list_t& parts = motion->parts;
  // 513 is 0x201 and 1025 is 0x401; only their anchor bits appear as keys. 6144 is 0x1800, two
  // anchors at once, and stays one combined key instead of filing "c" twice.
  ASSERT_EQ(PartCount(parts), 3u);
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*parts.at(0x200).at(0.4).front()).sound, "a");
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*parts.at(0x400).at(0.0).front()).sound, "b");
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*parts.at(0x1800).at(0.7).front()).sound, "c");
  // The end takes the state left by the last timing event. Its code 65664 is 0x10080, and end_code
  // keeps 0x10000, without the 0x80 that marks the end.
  EXPECT_EQ(motion->end_anchor, 0x1800u);
  EXPECT_EQ(motion->end_time, 0.7);
  EXPECT_EQ(motion->end_code, 0x10000u);
}

TEST(MotionTableTiming, AnEndBeforeAnyTimingEventIsAtTheStart) {
  const act::motion_map_t motions = OneDefinition(R"([0, null, [128]])");
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(motion, nullptr);
  // The state before any timing event is anchor 0x100 at 0.0, and the bare code 128 leaves no bits
  // for end_code.
  EXPECT_EQ(motion->end_anchor, 0x100u);
  EXPECT_EQ(motion->end_time, 0.0);
  EXPECT_EQ(motion->end_code, 0u);
}

TEST(MotionTableTiming, PartsOfOneTimeKeepFileOrder) {
  const act::motion_map_t motions = OneDefinition(R"([0, null, [3, "a"], [3, "b"], [3, "c"]])");
  const act::part_group_t& group = act::find_motion(motions, kAttack, 0)->parts.at(0x100).at(0.0);
  // Order within a group matters beyond this test, because parts of one group are planned in the
  // order they are stored.
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*group[0]).sound, "a");
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*group[2]).sound, "c");
}

TEST(MotionTableParts, KindsWithoutAPartMakeNothing) {
  for (const int code : {0, 6, 7, 8, 10, 11, 13, 32, 0x7F, 0xFF}) {
    const act::motion_map_t motions = OneDefinition("[0, null, [" + std::to_string(code) + ", 1, 2]]");
    const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(PartCount(motion->parts), 0u) << code;
  }
  // Here the elements are no events at all: the codes are a string and a null, and the last
  // element is not an array. They are skipped and the record itself still exists.
  const act::motion_map_t not_a_code = OneDefinition(R"([0, null, ["x", 1], [null, 1], true])");
  EXPECT_EQ(PartCount(act::find_motion(not_a_code, kAttack, 0)->parts), 0u);
}

// The part that an event of this code and these items makes, alone in `parts`.
template <typename Part>
std::shared_ptr<const act::part_t> PartOf(int code, const std::string& items = "") {
  // Without items the event is the bare array [code]; the comma is added only when items follow.
  const act::motion_map_t motions =
      OneDefinition("[0, null, [" + std::to_string(code) + (items.empty() ? "" : ", " + items) + "]]");
  const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
  if (motion == nullptr || PartCount(motion->parts) != 1) return nullptr;
  // The shared pointer is copied because the map is local and dies on return; a raw pointer into
  // it would dangle.
  std::shared_ptr<const act::part_t> part = motion->parts.begin()->second.begin()->second.front();
  // A part of another class gives null, so callers check the class and the presence with one
  // comparison.
  return dynamic_cast<const Part*>(part.get()) != nullptr ? part : nullptr;
}

TEST(MotionTableParts, MissingItemsTakeTheirDefaults) {
  const auto step = PartOf<act::step_t>(1);
  ASSERT_NE(step, nullptr);
  const auto& s = static_cast<const act::step_t&>(*step);
  EXPECT_EQ(s.arc_a, 0.0f);
  // NaN marks a value that was not given. It must be tested with isnan, since comparing it with
  // anything, itself included, is false.
  EXPECT_TRUE(std::isnan(s.arc_b));
  EXPECT_EQ(s.go_time, 0.1);
  EXPECT_TRUE(std::isnan(s.back_time));
  EXPECT_EQ(s.hold_time, 0.25);
  EXPECT_EQ(s.return_at, 1);
  EXPECT_EQ(s.distance, 0.45f);
  // With no modifier bits a step selects the user alone.
  EXPECT_TRUE(s.selectors.user);
  EXPECT_FALSE(s.selectors.plain);

  const auto damage = PartOf<act::damage_t>(2);
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(static_cast<const act::damage_t&>(*damage).mode, 3);
  EXPECT_TRUE(damage->is_damage());

  const auto effect = PartOf<act::effect_t>(5);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(static_cast<const act::effect_t&>(*effect).shape, 0x220000F1);
  EXPECT_TRUE(effect->has_timing());

  const auto shake = PartOf<act::shake_t>(9);
  ASSERT_NE(shake, nullptr);
  EXPECT_EQ(static_cast<const act::shake_t&>(*shake).strength, 0.5f);
  EXPECT_EQ(static_cast<const act::shake_t&>(*shake).length, 0.5);

  const auto blow = PartOf<act::blow_t>(16, "0.3");
  ASSERT_NE(blow, nullptr);
  const auto& b = static_cast<const act::blow_t&>(*blow);
  // 0.3f widened to double is about 0.3000000119, not 0.3, so the expected value must take the
  // same way through float or the comparison fails.
  EXPECT_EQ(b.power, static_cast<double>(0.3f)) << "read as a float, kept as a double";
  EXPECT_EQ(b.lift, 0.9f);
  EXPECT_EQ(b.tail, 0.15);

  const auto bogey = PartOf<act::pause_bogey_t>(27);
  ASSERT_NE(bogey, nullptr);
  // DBL_MIN is the smallest positive normal double, not the most negative one, so the default span
  // is practically zero yet still greater than zero.
  EXPECT_EQ(static_cast<const act::pause_bogey_t&>(*bogey).span, DBL_MIN);

  const auto dark = PartOf<act::dark_t>(24);
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(static_cast<const act::dark_t&>(*dark).brightness, 0.5);

  const auto fall = PartOf<act::fall_t>(29);
  ASSERT_NE(fall, nullptr);
  EXPECT_EQ(static_cast<const act::fall_t&>(*fall).land_time, 0.5);
  EXPECT_EQ(static_cast<const act::fall_t&>(*fall).land_height, 1.0f);

  const auto toss = PartOf<act::toss_t>(30);
  ASSERT_NE(toss, nullptr);
  EXPECT_EQ(static_cast<const act::toss_t&>(*toss).share, 1.0);

  const auto flash = PartOf<act::valets_flash_t>(19);
  ASSERT_NE(flash, nullptr);
  EXPECT_TRUE(flash->is_valets_flash());
}

// The events carry no items, so each kind must be able to build its part from defaults alone. A
// code mapped to the wrong class shows up as null.
TEST(MotionTableParts, EveryKindOfTheTableMakesItsClass) {
  EXPECT_NE(PartOf<act::se_t>(3), nullptr);
  EXPECT_NE(PartOf<act::hitmark_t>(4), nullptr);
  EXPECT_NE(PartOf<act::warp_t>(12), nullptr);
  EXPECT_NE(PartOf<act::user_move_t>(14), nullptr);
  EXPECT_NE(PartOf<act::voice_t>(15), nullptr);
  EXPECT_NE(PartOf<act::singly_t>(17), nullptr);
  EXPECT_NE(PartOf<act::alpha_t>(18), nullptr);
  EXPECT_NE(PartOf<act::recipro_t>(20), nullptr);
  EXPECT_NE(PartOf<act::scale_t>(21), nullptr);
  EXPECT_NE(PartOf<act::end_regard_t>(22), nullptr);
  EXPECT_NE(PartOf<act::resume_music_t>(23), nullptr);
  EXPECT_NE(PartOf<act::support_t>(25), nullptr);
  EXPECT_NE(PartOf<act::passive_anime_t>(26), nullptr);
  EXPECT_NE(PartOf<act::rise_t>(28), nullptr);
  EXPECT_NE(PartOf<act::preload_t>(31), nullptr);
}

TEST(MotionTableParts, ItemsOfAnotherKindTakeTheDefaultAndSurplusItemsAreIgnored) {
  // The items fill the fields by position: "high" is no number and null is no value, so arc_a and
  // back_time fall back to their defaults while the items after them keep their places. The 99 and
  // 98 lie beyond the last field.
  const auto step = PartOf<act::step_t>(1, R"("high", 2, 0.5, null, 0.75, 3, 1.5, 99, 98)");
  ASSERT_NE(step, nullptr);
  const auto& s = static_cast<const act::step_t&>(*step);
  EXPECT_EQ(s.arc_a, 0.0f);
  EXPECT_EQ(s.arc_b, 2.0f);
  EXPECT_EQ(s.go_time, 0.5);
  EXPECT_TRUE(std::isnan(s.back_time));
  EXPECT_EQ(s.hold_time, 0.75);
  EXPECT_EQ(s.return_at, 3);
  EXPECT_EQ(s.distance, 1.5f);

  // The two high bits belong to the code, not to the items, and appear as from_start and follow.
  // The third item, false, clears timed and with it has_timing.
  const auto effect = PartOf<act::effect_t>(5 | 0x40000 | 0x1000000, "52, 7, false");
  ASSERT_NE(effect, nullptr);
  const auto& e = static_cast<const act::effect_t&>(*effect);
  EXPECT_EQ(e.effect, 52);
  EXPECT_EQ(e.shape, 7);
  EXPECT_FALSE(e.timed);
  EXPECT_FALSE(effect->has_timing());
  EXPECT_TRUE(e.from_start);
  EXPECT_TRUE(e.follow);
}

TEST(MotionTableFlags, TheRecordKnowsItsTimingDamageAndValetFlashParts) {
  // An effect has timing by default, so the explicit false is needed here for a motion whose parts
  // all lack it.
  const act::motion_map_t untimed = OneDefinition(R"([0, null, [5, 1, 2, false], [3, "a"]])");
  const act::motion_t& quiet = *act::find_motion(untimed, kAttack, 0);
  EXPECT_FALSE(quiet.has_timing);
  EXPECT_FALSE(quiet.has_damage);
  EXPECT_FALSE(quiet.has_valets_flash);
  const act::motion_map_t busy = OneDefinition(R"([0, null, [2], [19], [14]])");
  const act::motion_t& full = *act::find_motion(busy, kAttack, 0);
  EXPECT_TRUE(full.has_timing);
  EXPECT_TRUE(full.has_damage);
  EXPECT_TRUE(full.has_valets_flash);
}

// The same number can be written in two ways because a leading zero is accepted, so two distinct
// JSON keys meet in one record. Merging must not reset what the later definition leaves out.
TEST(MotionTableMerge, ARepeatedKeyOverwritesWhatItCarriesAndAppendsParts) {
  // Both keys read as 587202561.
  const act::motion_map_t motions = MotionsFromJson(R"({
    "587202561": {"0": [4, "first", [3, "a"], [512, 0.2], [128]]},
    "0587202561": {"0": ["second", [3, "b"]]}})");
  ASSERT_EQ(motions.size(), 1u);
  const act::motion_t& motion = *act::find_motion(motions, kAttack, 0);
  EXPECT_EQ(motion.number, 4u) << "the second definition carries no number";
  EXPECT_EQ(motion.name, "SECOND");
  EXPECT_EQ(motion.end_anchor, 0x200u) << "the second definition carries no end";
  // "a" was filed before the event 512 changed the state, and the second definition begins again
  // at 0x100 and 0.0, so both parts meet in one group in reading order.
  const act::part_group_t& group = motion.parts.at(0x100).at(0.0);
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*group[0]).sound, "a");
  EXPECT_EQ(dynamic_cast<const act::se_t&>(*group[1]).sound, "b");
}

TEST(MotionTableBadInput, KeysThatAreNotPlain32BitDecimalsAreSkippedAndNamed) {
  testing::internal::CaptureStderr();
  const act::motion_map_t motions = MotionsFromJson(R"({
    "12x": {"0": ["a"]},
    "4294967296": {"0": ["b"]},
    "-1": {"0": ["c"]},
    " 7": {"0": ["d"]},
    "4294967295": {"0": ["e"], "+1": ["f"], "99999999999": ["g"], "3": ["h"]}})");
  const std::string log = testing::internal::GetCapturedStderr();
  // The table holds one entry per pair of id and variant, so the one good id with variants 0 and 3
  // makes two. 4294967295 is the largest 32-bit value and is kept, while 4294967296 is one too
  // many; signs and a leading space are refused as well.
  ASSERT_EQ(motions.size(), 2u);
  EXPECT_EQ(act::find_motion(motions, 0xFFFFFFFFu, 0)->name, "E");
  EXPECT_EQ(act::find_motion(motions, 0xFFFFFFFFu, 3)->name, "H");
  for (const char* key : {"\"12x\"", "\"4294967296\"", "\"-1\"", "\" 7\"", "\"+1\"", "\"99999999999\""})
    EXPECT_NE(log.find(key), std::string::npos) << key << " in " << log;
}

TEST(MotionTableBadInput, ValuesOfTheWrongShapeAreSkipped) {
  const act::motion_map_t motions = MotionsFromJson(R"({
    "1": [1, 2],
    "2": {"0": "name", "1": [], "2": {"x": 1}},
    "3": {"0": ["kept", 5, [], [3, "a"]]}})");
  // Ids 1 and 2 leave no empty records behind. Within id 3 the elements 5 and [] are dropped one
  // by one, so the sound after them survives.
  ASSERT_EQ(motions.size(), 1u);
  EXPECT_EQ(PartCount(act::find_motion(motions, 3, 0)->parts), 1u);
  // The inner object would be a valid table, but a root that is an array is not searched for one.
  EXPECT_TRUE(MotionsFromJson(R"([{"1": {"0": ["a"]}}])").empty()) << "a root that is not an object";
}

TEST(MotionTableBadInput, ATimeThatIsNotANumberIsReadAsZero) {
  // The JSON reader has no NaN; a string item reads through the number conversion.
  const act::motion_map_t motions = OneDefinition(R"([0, null, [512, "nan"], [3, "a"]])");
  const act::motion_t& motion = *act::find_motion(motions, kAttack, 0);
  ASSERT_EQ(PartCount(motion.parts), 1u);
  // The anchor 0x200 of the event still holds; only its time is replaced. A NaN key would also
  // break the ordering by time.
  EXPECT_EQ(motion.parts.at(0x200).count(0.0), 1u);
}

// A motion file whose one timing event's time is `time`, written as the data tool writes a real and
// then set to `time` in place, since the tool's JSON reader has no infinity.
act::motion_map_t MotionsWithTime(double time) {
  const test_support::TempFolder folder;
  // Must equal the number in the JSON text digit for digit, since the packed file is searched for
  // exactly these eight bytes. An odd value makes a chance match elsewhere unlikely.
  constexpr double kMarker = 1234.56789012345;
  folder.write("btMotion.json", R"({"587202561": {"0": [0, null, [512, 1234.56789012345], [3, "a"], [128]]}})");
  const std::filesystem::path packed = folder.path() / "btMotion.dat";
  EXPECT_EQ(act_test::EncodeTree((folder.path() / "btMotion.json").string(), packed.string()), 0);
  std::ifstream in(packed, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is opened again for writing below, so the reading handle is released first.
  in.close();
  const std::string marker(reinterpret_cast<const char*>(&kMarker), sizeof kMarker);
  const std::size_t at = bytes.find(marker);
  EXPECT_NE(at, std::string::npos);
  // Both values are doubles of the same size, so nothing after them shifts and any stored lengths
  // stay right. Without the check, replace would throw on npos.
  if (at != std::string::npos) bytes.replace(at, sizeof time, reinterpret_cast<const char*>(&time), sizeof time);
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the file is read back.
  std::ofstream(packed, std::ios::binary | std::ios::trunc) << bytes;
  // The table is built before the folder object is destroyed, so the packed file still exists
  // while it is read.
  return act::read_motion_file(packed.string().c_str());
}

// An endless or absurdly long time held the action's waits open, so the battle never took its next
// command; such a time is refused like one that is not a number, and a long but possible one stays.
TEST(MotionTableBadInput, ATimeThatIsInfiniteOrBeyondAnyMotionIsReadAsZero) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    double time;
    double read;
  } cases[] = {{kInfinity, 0.0}, {-kInfinity, 0.0}, {1e300, 0.0}, {-1e300, 0.0},
               {61.0, 0.0},      {59.5, 59.5},      {2.5, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time);
    testing::internal::CaptureStderr();
    const act::motion_map_t motions = MotionsWithTime(c.time);
    const std::string log = testing::internal::GetCapturedStderr();
    const act::motion_t* motion = act::find_motion(motions, kAttack, 0);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(PartCount(motion->parts), 1u);
    // The part and the end are filed under the same timing state, so the refused time must be zero
    // for both. The limit lies between 59.5, which stays, and 61.0, which does not.
    EXPECT_EQ(motion->parts.at(0x200).count(c.read), 1u);
    EXPECT_EQ(motion->end_time, c.read);
    // The message must appear exactly when the time was refused. This works because no case passes
    // a true 0.0, which would read as zero without a message.
    EXPECT_EQ(log.find("a timing event's time") != std::string::npos, c.read == 0.0) << log;
  }
}

TEST(MotionTableBadInput, AMissingOrDamagedFileGivesAnEmptyTable) {
  const test_support::TempFolder folder;
  EXPECT_TRUE(act::read_motion_file((folder.path() / "none.dat").string().c_str()).empty());
  // A value tree cut short: an object opened and never closed.
  const std::string cut("\x09\x17\x01" "1\x09", 5);
  const std::string path = folder.write("cut.dat", cut).string();
  // What was read before the cut is not kept: the result is empty, just as for a file that does
  // not exist.
  EXPECT_TRUE(act::read_motion_file(path.c_str()).empty());
}

class MotionTableSample : public battle_test::SampleArchiveTest {};

TEST_F(MotionTableSample, ThePlainAttackLungesStrikesAndSoundsAtTheBlow) {
  const act::motion_map_t motions = act::read_motion_file(GetResourcePathA(4, "btMotion"));
  const act::motion_t* attack = act::find_motion(motions, kAttack, 0);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->name, "ATTACK01");
  // at() throws when the anchor or time is absent, so a changed sample fails here instead of
  // reading an invented empty group.
  ASSERT_EQ(attack->parts.at(0x200).at(0.0).size(), 1u);
  EXPECT_NE(dynamic_cast<const act::step_t*>(attack->parts.at(0x200).at(0.0)[0].get()), nullptr);
  EXPECT_TRUE(attack->has_timing);
  EXPECT_TRUE(attack->has_damage);
  const auto& blow = attack->parts.at(0x400).at(0.0);
  // The parts are checked by index because a group keeps file order: damage, hit mark, flash, then
  // sound.
  ASSERT_EQ(blow.size(), 4u);
  EXPECT_NE(dynamic_cast<const act::damage_t*>(blow[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<const act::hitmark_t*>(blow[1].get()), nullptr);
  // The blue flash at the struck unit, outside the blow's timing.
  const auto* flash = dynamic_cast<const act::effect_t*>(blow[2].get());
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->effect, 12);
  EXPECT_FALSE(flash->timed);
  const auto* sound = dynamic_cast<const act::se_t*>(blow[3].get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->sound, "sb001");
  EXPECT_TRUE(sound->swappable);
  // The end is counted from the start through anchor 0x100, not from the blow under 0x400.
  EXPECT_EQ(attack->end_anchor, 0x100u);
  EXPECT_EQ(attack->end_time, 0.5);

  const act::motion_t* knock = act::find_motion(motions, kAttack + 1, 0);
  ASSERT_NE(knock, nullptr);
  bool has_blow = false;
  // Here the group is searched instead of indexed, so other parts may stand before or after the
  // blow.
  for (const auto& part : knock->parts.at(0x400).at(0.0))
    has_blow = has_blow || dynamic_cast<const act::blow_t*>(part.get()) != nullptr;
  EXPECT_TRUE(has_blow);
  EXPECT_NE(act::find_motion(motions, 0x23000008, 0), nullptr) << "the throw's object motion";
}

}  // namespace
