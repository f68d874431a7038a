// Capturing: the chance curve, the hit codes with their attempt counting and caching, the
// failure and success lines, the join's records (companion, reservation, party bonuses), and
// the join of a defeated enemy with the executor's built-in record.
#include "battle/logic/summons/capture_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/actions/effect_list.h"
#include "battle/logic/context/rule_streams.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/text/basic_string.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using velkor::info::captureinf_t;

constexpr std::int32_t kPlayerRace = 0x21000710;
constexpr std::int32_t kFoe = 0x21000711;       // yields kCompanion
constexpr std::int32_t kLoner = 0x21000713;     // no capture record
constexpr std::int32_t kPhantom = 0x21000714;   // its record yields a race without a unit record
constexpr std::int32_t kStubborn = 0x21000715;  // never by chance: only by the certain count
constexpr std::int32_t kThird = 0x21000716;     // certain at the third attempt, yields kSecond
constexpr std::int32_t kCoin = 0x21000717;      // an even chance, yields kThirdKind
constexpr std::int32_t kCompanion = 0x21000720;
constexpr std::int32_t kSecond = 0x21000721;
constexpr std::int32_t kThirdKind = 0x21000722;
constexpr std::int32_t kAttack = 0x10000740;
constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kDark = 0x24000028;
constexpr std::int32_t kBonusSkill = 0x10000731;

// Writes a capture record by byte offset: the resulting race at 4, the certain count at 8, then
// five floats from 12 to 31. These are the first and last chance, the factors at full HP and at
// the threshold, and the join chance. With both factors left at 1, HP does not change the chance.
captureinf_t Capture(std::int32_t key, std::int32_t race, std::int32_t certain, float first, float last,
                     float full_hp = 1.0f, float threshold_hp = 1.0f, float join = 0.0f) {
  auto record = game_tables::Zeroed<captureinf_t>();
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  record.id = key;
  std::memcpy(bytes + 4, &race, 4);
  std::memcpy(bytes + 8, &certain, 4);
  const float floats[5] = {first, last, full_hp, threshold_hp, join};
  std::memcpy(bytes + 12, floats, sizeof floats);
  return record;
}

// The fixture holds one player as the user and a set of races whose capture records make the
// outcome known beforehand. Capturing stands for one use, Code asks it for a hit code, Apply runs
// a whole capture with a use of its own, and Lines turns the gathered orders into short strings to
// compare.
class CaptureActionsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    std::vector<velkor::info::unitinf_t> units;
    for (std::int32_t race :
         {kPlayerRace, kFoe, kLoner, kPhantom, kStubborn, kThird, kCoin, kCompanion, kSecond, kThirdKind})
      units.push_back(battle_test::UnitInfo(race));
    Write<velkor::info::unitinf_t>("btUnit", units);
    // Equal first and last chances make the curve flat, so a chance of 1 succeeds and a chance of
    // 0 fails until the certain count is reached. kLoner is left out on purpose, and 0x21000799
    // has no entry in btUnit.
    Write<captureinf_t>("btCapture", {Capture(kFoe, kCompanion, 10, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f),
                                      Capture(kPhantom, 0x21000799, 10, 1.0f, 1.0f),
                                      Capture(kStubborn, kCompanion, 10, 0.0f, 0.0f),
                                      Capture(kThird, kSecond, 3, 0.0f, 0.0f),
                                      Capture(kCoin, kThirdKind, 10, 0.5f, 0.5f)});
    // A party bonus that opens with the third companion.
    Write<velkor::info::skillinf_t>("btSkill",
                                    {rules_test::Effect(kBonusSkill, 0), rules_test::Effect(kAttack, 2)});
    auto devil = game_tables::Zeroed<velkor::info::deviltryinf_t>();
    devil.id = kBonusSkill;
    const std::uint16_t opens = 3;
    // The number of companions that opens the bonus is a 16-bit value at offset 6.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&devil) + 6, &opens, 2);
    Write<velkor::info::deviltryinf_t>("btDeviltry", {devil});
    // Conditions hold through their passive records.
    Write<velkor::info::passiveinf_t>(
        "btPassive", {game_tables::Passive(0x24000005, 99), game_tables::Passive(kHug, 99),
                      game_tables::Passive(kDark, 99)});
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(0x24000005), rules_test::Condition(kHug),
                                         rules_test::Condition(kDark)});
    system_ = &Start();
    load_bt_text();
    // Each template begins with its own id followed by a space, which Lines relies on to cut the
    // text down to the number.
    for (std::int32_t id : {90, 93, 178, 215, 233, 237, 250, 251})
      get_bt_text_group(2)[id] = velkor::make_basic_string((std::to_string(id) + " <unit>").c_str());
    get_bt_text_group(2)[235] = velkor::make_basic_string("235 <item>");
    get_bt_text_group(1)[kBonusSkill] = velkor::make_basic_string("Bonus");
    SeedStreams(0x2468aceu);
    // Set after SeedStreams, so this is the word the capture stream starts from.
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), logic::rule_stream_t::capture) =
        0x13579bdu;
    player_ = AddPlayer(kPlayerRace, {0, 0}, 50.0);
    user_ = std::make_unique<logic::target_entry_t>(player_);
  }
  void TearDown() override {
    system_->units.clear();
    reset_bt_text();
    RulesTest::TearDown();
  }

  // An enemy of the plain enemy side (byte B 1) with its HP.
  std::shared_ptr<battle_test::TestUnit> Foe(double hp, std::int32_t race = kFoe, std::int32_t type = 0x100,
                                             grid_point_t cell = {2, 1}) {
    auto unit = Place(cell, type, 1, race);
    // Written directly, so a test can place a unit that is already defeated, with 0 or 0.5 HP.
    unit->raw_hp = hp;
    return unit;
  }
  // Each call makes a new action and so a new use with nothing cached. A test that wants the
  // cached answer must hold on to the reference. It stays valid when the vector grows, because the
  // vector holds pointers to the actions.
  logic::capture_t& Capturing() {
    actions_.push_back(std::make_unique<logic::capture_t>(&act_, user_.get(), &touched_, &context_, &skill_,
                                                          nullptr));
    return static_cast<logic::capture_t&>(*actions_.back());
  }
  logic::target_entry_t& Entry(const std::shared_ptr<unit::unit_t>& unit) {
    entries_.push_back(std::make_unique<logic::target_entry_t>(unit));
    return *entries_.back();
  }
  // Wraps the unit in a new entry on each call, so when a second question to the same action gets
  // the same answer, that cannot hang on the entry object.
  std::int32_t Code(logic::capture_t& action, const std::shared_ptr<unit::unit_t>& unit) {
    logic::target_entry_t& entry = Entry(unit);
    return action.hit_code(entry, logic::capture_target_info(*unit));
  }
  // One capture with its own action at a hit level; the subject as it was left.
  act::subject_t Apply(const std::shared_ptr<unit::unit_t>& unit, std::int32_t hit_level, bool* answer) {
    act::subject_t subject;
    // Set before apply, which reads the level and may also change it: a missed target comes in
    // with 0 and leaves with 1.
    subject.hit_level = hit_level;
    *answer = Capturing().apply(subject, Entry(unit));
    return subject;
  }
  static std::int32_t Attempts(std::int32_t race) {
    // Reads through get and find, so asking about a race that was not tried gives 0 without adding
    // it to the counts.
    const auto& counts = velkor::data::capture_counts_section().get();
    const auto found = counts.find(race);
    return found == counts.end() ? 0 : found->second;
  }
  // The log lines so far, each with its timing as a prefix: "7:178 ...".
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_.log_suborders) {
      // The last character of the kind is the timing, so "show_log_7" with the text "178 ..."
      // becomes "7:178". An order that is not one of these three log types still gives an entry,
      // with an empty text after the colon. An unexpected order therefore makes a comparison fail
      // instead of passing unseen.
      const std::string kind = suborder->kind();
      std::string text;
      if (auto* line = dynamic_cast<const act::show_log_t<4>*>(suborder.get())) text = *line->text;
      if (auto* line = dynamic_cast<const act::show_log_t<7>*>(suborder.get())) text = *line->text;
      if (auto* line = dynamic_cast<const act::show_log_t<8>*>(suborder.get())) text = *line->text;
      lines.push_back(kind.substr(kind.size() - 1) + ":" + text.substr(0, text.find(' ')));
    }
    return lines;
  }
  system_t* system_ = nullptr;
  std::shared_ptr<unit::player_unit_t> player_;
  std::unique_ptr<logic::target_entry_t> user_;
  velkor::info::skillinf_t skill_ = rules_test::Effect(0x10800730, 11);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
  // Declared after act_, touched_, context_ and skill_, whose addresses the actions were given, so
  // the actions are destroyed before them.
  std::vector<std::unique_ptr<logic::action_t>> actions_;
  std::vector<std::unique_ptr<logic::target_entry_t>> entries_;
};

TEST_F(CaptureActionsTest, ChanceCurveAndHpFactor) {
  // The examples: offsets 12 = 0.1, 16 = 0.5 over a span of 5; full HP factor 0.5, 1.0 at the threshold.
  const captureinf_t record = Capture(kFoe, kCompanion, 5, 0.1f, 0.5f, 0.5f, 1.0f);
  // Taken from float on purpose. The record stores floats, and 0.1f widened to double is not 0.1,
  // so an exact comparison with plain decimals would fail.
  const double first = 0.1f;
  const double last = 0.5f;
  // Attempt 3 of a span of 5 lies 2 steps along 4, which gives 0.1 + 0.4 * 2 / 4 = 0.3.
  const double third = first + (last - first) * 2.0 / 4.0;
  struct case_t {
    std::int32_t attempt;
    double raw_hp;
    double max_hp;
    double chance;
    const char* why;
  };
  // The threshold is at a fifth of the maximum, here 10 of 50. With 30 of 50 the ratio is 0.6,
  // halfway from 0.2 to 1, so the factor lies halfway between 1 and 0.5, at 0.75. In the last case
  // the ratio is 0.5, which is 0.3 / 0.8 = 0.375 of the way, and the factor is 1 - 0.5 * 0.375 =
  // 0.8125. The cases with 0 HP lie below the threshold and keep the factor 1.
  const std::vector<case_t> cases = {
      {3, 10.0, 50.0, third, "the third attempt at the threshold: the base alone"},
      {3, 50.0, 50.0, third * 0.5, "at full HP the factor is offset 20"},
      {3, 70.0, 50.0, third * 0.5, "HP above the maximum counts as full"},
      {3, 30.0, 50.0, third * (0.75), "halfway between threshold and full: the factor halfway"},
      {1, 0.0, 50.0, first, "the first attempt"},
      {9, 0.0, 50.0, last, "past the span the base stays at offset 16"},
      {0, 0.0, 50.0, first, "below the first attempt the base stays at offset 12"},
      {3, 0.5, 0.0, third * 0.8125, "a maximum of 0 counts as 1: the ratio is 0.5, not full"},
  };
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(logic::capture_chance(record, c.attempt, c.raw_hp, c.max_hp), c.chance) << c.why;
  EXPECT_NEAR(logic::capture_chance(record, 3, 10.0, 50.0), 0.3, 1e-7);
  EXPECT_NEAR(logic::capture_chance(record, 3, 50.0, 50.0), 0.15, 1e-7);
  // A span of 1 has no steps to divide by, since the divisor would be 1 - 1 = 0, so it needs a
  // rule of its own.
  EXPECT_EQ(logic::capture_chance(Capture(kFoe, kCompanion, 1, 0.1f, 0.5f), 1, 0.0, 50.0), double{0.5f})
      << "a span of 1 uses offset 16";
  // Indexing creates an empty record, which is enough for the race to count as joined. This comes
  // last because it changes the chance for every further call with this record.
  velkor::data::valets_section().modify()[kCompanion];
  EXPECT_EQ(logic::capture_chance(record, 1, 0.0, 50.0), last) << "a race already joined uses offset 16";
}

TEST_F(CaptureActionsTest, TargetInfo) {
  const logic::capture_info_t foe = logic::capture_target_info(*Foe(50.0));
  EXPECT_EQ(foe.race, kCompanion);
  ASSERT_NE(foe.record, nullptr);
  EXPECT_EQ(foe.info, velkor::info::find_unitinf(kCompanion));
  // Type 0x0002 has nothing in its second byte. The race is the one that has no capture record, so
  // the answer can only come from the unit itself; the same race on the enemy side gives 0 in the
  // next check.
  const logic::capture_info_t own = logic::capture_target_info(*Foe(50.0, kLoner, 0x0002));
  EXPECT_EQ(own.race, kLoner) << "the player's side gives its own race";
  EXPECT_EQ(own.record, nullptr);
  EXPECT_EQ(logic::capture_target_info(*Foe(50.0, kLoner)).race, 0) << "no capture record";
  const logic::capture_info_t phantom = logic::capture_target_info(*Foe(50.0, kPhantom));
  // The race is still reported when its unit record is missing, so a caller has to look at info as
  // well as race.
  EXPECT_EQ(phantom.race, 0x21000799);
  EXPECT_EQ(phantom.info, nullptr);
  auto fixture = Foe(50.0);
  // The last element belongs to the unit placed just before, so no other unit may be placed
  // between the two lines.
  auto& info = infos_.back();
  reinterpret_cast<std::uint8_t*>(&info)[70] = 0x02;
  EXPECT_EQ(logic::capture_target_info(*fixture).race, 0) << "unit-info byte 70 bit 1: nothing";
}

TEST_F(CaptureActionsTest, HitCodesBeforeTheRollAreNeitherCountedNorCached) {
  struct case_t {
    std::shared_ptr<unit::unit_t> target;
    std::int32_t code;
    const char* why;
  };
  // Byte B is the second byte of the type: 0x300 gives 3, bits 0 and 1, and 0x500 gives 5, bits 0
  // and 2. Bit 0 alone is the plain enemy that can be captured, so the extra bit is what refuses.
  const std::vector<case_t> cases = {
      {player_, logic::kNotCapturable, "the player"},
      {Foe(50.0, kFoe, 0x300), logic::kNotCapturable, "byte B bit 1"},
      {Foe(50.0, kFoe, 0x500), logic::kNotCapturable, "byte B bit 2"},
      {Foe(50.0, kLoner), logic::kNotCapturable, "no capture record"},
      {Foe(50.0, kPhantom), logic::kNotCapturable, "no unit record for the resulting race"},
  };
  logic::capture_t& action = Capturing();
  for (const case_t& c : cases) EXPECT_EQ(Code(action, c.target), c.code) << c.why;
  EXPECT_EQ(Attempts(kCompanion), 0);

  auto foe = Foe(50.0);
  // The same entry serves as user and as target, which the shared helpers cannot set up because
  // their user is the player.
  logic::target_entry_t own(foe);
  logic::capture_t self(&act_, &own, &touched_, &context_, &skill_, nullptr);
  EXPECT_EQ(self.hit_code(own, logic::capture_target_info(*foe)), logic::kNotCapturable) << "the user itself";

  game_mode_state().written = false;
  EXPECT_EQ(Code(action, foe), logic::kCaptureNotSetUp);
  game_mode_state().written = true;
  // The same action is asked again about the same unit. Had the refusal been cached, it would come
  // back here in place of the capture that a chance of 1 gives.
  EXPECT_EQ(Code(action, foe), logic::kCaptured) << "the refusal was not kept";
  EXPECT_EQ(Attempts(kCompanion), 1);
  // The other direction: a capture is cached by now, and switching the mode off must still win, so
  // the mode has to be looked at before the cache.
  game_mode_state().written = false;
  EXPECT_EQ(Code(action, foe), logic::kCaptureNotSetUp) << "asked again before the cache";
}

TEST_F(CaptureActionsTest, AttemptsCountOncePerUseAndTheCertainCountWins) {
  auto foe = Foe(50.0, kThird);
  std::vector<std::int32_t> codes;
  // Both chances of kThird are 0, so the first two uses fail their roll, and the third succeeds
  // because the attempt reaches the certain count of 3. The target is at full HP, which gives the
  // plain failure code and not the one for a unit in danger.
  for (int use = 0; use < 3; ++use) {
    logic::capture_t& action = Capturing();
    codes.push_back(Code(action, foe));
    EXPECT_EQ(Code(action, foe), codes.back()) << "the same use answers alike";
  }
  EXPECT_EQ(codes, (std::vector<std::int32_t>{logic::kRollFailed, logic::kRollFailed, logic::kCaptured}));
  // Six questions were asked but three attempts counted, one for each use. Without the cache the
  // certain count would have been reached during the second use.
  EXPECT_EQ(Attempts(kSecond), 3);
}

// With the flag of the player's side the outcome is settled before the chance is looked at, so
// both the stream word and the count must stay as they were.
TEST_F(CaptureActionsTest, ACompanionFlaggedTargetIsTakenWithoutARollOrAnAttempt) {
  auto companion = Foe(50.0, kCompanion, 0x0002);
  const std::uint32_t word = StreamWord(logic::rule_stream_t::capture);
  EXPECT_EQ(Code(Capturing(), companion), logic::kCaptured);
  EXPECT_EQ(Attempts(kCompanion), 0);
  EXPECT_EQ(StreamWord(logic::rule_stream_t::capture), word);
}

TEST_F(CaptureActionsTest, TheRollDrawsOnceFromTheCaptureStream) {
  // The uses share one race, so their attempts add up to six, still below the certain count of 10.
  // The chance is 0.5 at both ends of the curve, so the count does not shift it either.
  for (std::uint32_t seed : {1u, 0x9e3779b9u, 0x2545f491u, 77u, 0xdeadbeefu, 31337u}) {
    auto& state = velkor::data::dungeon_state_for_write();
    auto& word = velkor::data::rule_stream_word(state, logic::rule_stream_t::capture);
    word = seed;
    // Draws the number first to learn both its value and the word that follows, then puts the seed
    // back. The action must come to the same number and leave the same word, which rules out a
    // second draw.
    const double r = logic::draw_real(logic::rule_stream_t::capture);
    const std::uint32_t after = word;
    word = seed;
    const std::int32_t code = Code(Capturing(), Foe(10.0, kCoin, 0x100, {3, 2}));
    // The comparison is strict, so a draw of exactly 0.5 fails. At 10 HP of 50 a failure has the
    // code for a unit in danger.
    EXPECT_EQ(code, 0.5 > r ? logic::kCaptured : logic::kRollFailedInDanger) << seed;
    EXPECT_EQ(StreamWord(logic::rule_stream_t::capture), after) << seed;
  }
}

TEST_F(CaptureActionsTest, FailureLines) {
  struct case_t {
    std::shared_ptr<unit::unit_t> target;
    std::int32_t hit_level;
    bool written;
    std::vector<std::string> lines;
    std::int32_t level_after;
    const char* why;
  };
  const std::vector<case_t> cases = {
      {Foe(10.0, kStubborn), 2, true, {"4:93"}, 2, "a failed roll on a unit in danger"},
      {Foe(50.0, kStubborn), 2, true, {"4:93", "4:250"}, 2, "a failed roll on a unit not weakened"},
      {Foe(50.0, kLoner), 2, true, {"4:90"}, 2, "not capturable"},
      {Foe(50.0, kStubborn), 2, false, {"4:251"}, 2, "captures not set up"},
      {Foe(50.0, kCompanion, 0x0002), 0, true, {"4:93"}, 1, "missed in the hit phase: level 0 becomes 1"},
      {Foe(50.0, kCompanion, 0x0002), 1, true, {"4:93"}, 1, "a level of 1 stays"},
      {Foe(0.5), 2, true, {}, 2, "a defeated unit: nothing"},
  };
  for (const case_t& c : cases) {
    act_.log_suborders.clear();
    // Set again for each case, because the mode state is shared and the row with captures not set
    // up would otherwise carry over to the rows after it.
    game_mode_state().written = c.written;
    // Starts as the opposite of the expected answer, so the false has to come from apply.
    bool answer = true;
    const act::subject_t subject = Apply(c.target, c.hit_level, &answer);
    EXPECT_FALSE(answer) << c.why;
    EXPECT_EQ(Lines(), c.lines) << c.why;
    EXPECT_EQ(subject.hit_level, c.level_after) << c.why;
    EXPECT_EQ(subject.amount, 0) << c.why;
  }
  EXPECT_TRUE(velkor::data::valets().empty());
}

TEST_F(CaptureActionsTest, ANewCompanionIsReservedAtThePlayerAndAnnouncedWithItsBonuses) {
  // Two companions are there beforehand, so the capture brings the number to three, which is what
  // the bonus needs to open.
  velkor::data::add_valet(kSecond, 1);
  velkor::data::add_valet(kThirdKind, 1);
  // Moved away from the origin and given four cells, so the reservation can be seen to use the
  // first one, (2,3).
  player_->area = {2, 3, 3, 4};
  auto foe = Foe(50.0);
  foe->add_condition(*velkor::info::find_conditioninf(0x24000005), 1.0);
  // Makes sure there is a condition to lose, as the empty list checked after the capture would
  // otherwise prove nothing.
  ASSERT_FALSE(foe->get_condition_ids().empty());
  const std::uint64_t generation = companion_generation();
  bool answer = false;
  const act::subject_t subject = Apply(foe, 2, &answer);
  ASSERT_TRUE(answer);
  EXPECT_EQ(subject.amount, 1);
  EXPECT_EQ(subject.in_danger, 0);
  // The bonus line is added before the capture's own line, although its timing of 8 is the later
  // one. The order in the list is the order of adding.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"8:235", "7:178"}));
  EXPECT_TRUE(velkor::data::has_valet(kCompanion));
  EXPECT_EQ(Attempts(kCompanion), 0) << "the join ends the race's count";
  EXPECT_EQ(companion_generation(), generation + 1);
  const auto& pairs = velkor::data::reserves().pairs;
  // Kept as a reference, so the check after the second capture sees the current list and not a
  // copy.
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0], std::make_pair(kCompanion, static_cast<std::int32_t>(to_grid_no({2, 3}))));
  EXPECT_TRUE(foe->get_condition_ids().empty());

  act_.log_suborders.clear();
  game_mode_state().floor_flag = false;
  const act::subject_t again = Apply(Foe(50.0, kFoe, 0x100, {4, 1}), 2, &answer);
  ASSERT_TRUE(answer);
  EXPECT_EQ(again.amount, 2) << "the second capture of a race finds its record";
  EXPECT_TRUE(Lines().empty()) << "neither 178 nor 215";
  EXPECT_EQ(pairs.size(), 1u);
  EXPECT_EQ(companion_generation(), generation + 1);
}

TEST_F(CaptureActionsTest, SuccessLinesAndAmounts) {
  struct case_t {
    std::int32_t race;
    std::int32_t type;
    bool known;
    bool floor_flag;
    std::int32_t amount;
    std::uint8_t in_danger;
    std::vector<std::string> lines;
    const char* why;
  };
  // The amount tells the outcomes apart: 1 for a companion that was new, 2 for one already known,
  // 3 for a unit of the player's side. The last two rows differ in the record alone: with it the
  // unit is announced as taken back and marked in danger, without it the line is that of a new
  // companion.
  const std::vector<case_t> cases = {
      {kFoe, 0x100, false, false, 1, 0, {"7:178"}, "a new companion"},
      {kFoe, 0x100, false, true, 1, 0, {"7:215"}, "a new companion on a flagged floor"},
      {kFoe, 0x100, true, false, 2, 0, {}, "a known companion"},
      {kCompanion, 0x0002, true, false, 3, 1, {"7:233"}, "a companion taken back"},
      {kCompanion, 0x0002, false, false, 3, 0, {"7:178"}, "a companion unit without a record"},
  };
  for (const case_t& c : cases) {
    // The earlier case's join is undone so that each row states for itself whether the race is
    // known. With at most one companion present, the bonus that needs three does not add a line.
    velkor::data::valets_section().modify().clear();
    if (c.known) velkor::data::add_valet(kCompanion, 1);
    game_mode_state().floor_flag = c.floor_flag;
    act_.log_suborders.clear();
    bool answer = false;
    const act::subject_t subject = Apply(Foe(50.0, c.race, c.type), 2, &answer);
    EXPECT_TRUE(answer) << c.why;
    EXPECT_EQ(subject.amount, c.amount) << c.why;
    EXPECT_EQ(subject.in_danger, c.in_danger) << c.why;
    EXPECT_EQ(Lines(), c.lines) << c.why;
  }
}

TEST_F(CaptureActionsTest, TheDifficultysOptionBringsANewCompanionUpToItsStoredExperience) {
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  system_->difficulty = &difficulty;
  // The stored experience is kept apart from the companion records, so clearing those in the loop
  // leaves the 500 in place.
  velkor::data::valet_youriki_section().modify()[kCompanion] = 500;
  bool answer = false;
  // Bit 3 of byte 192 is the option. Without it the new companion starts at 0, with it at the
  // stored 500.
  for (const std::uint8_t flags : {std::uint8_t{0x00}, std::uint8_t{0x08}}) {
    velkor::data::valets_section().modify().clear();
    // The system holds a pointer to this record, so changing the byte in place is enough for the
    // next capture.
    reinterpret_cast<std::uint8_t*>(&difficulty)[192] = flags;
    (void)Apply(Foe(50.0), 2, &answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(velkor::data::peek_valet(kCompanion)->level.experience, flags != 0 ? 500 : 0) << int{flags};
  }
  system_->difficulty = nullptr;
}

TEST_F(CaptureActionsTest, TheCapturedUnitsHugAndDarknessEnd) {
  struct case_t {
    bool captured_holds;
    const char* why;
  };
  // The hug is tried in both directions, because the captured unit may be the one holding or the
  // one held, and its end must free the other unit in either case.
  for (const case_t& c : {case_t{true, "the captured unit hugs the other"},
                          case_t{false, "the other unit hugs the captured one"}}) {
    act_.log_suborders.clear();
    velkor::data::valets_section().modify().clear();
    auto foe = Foe(50.0, kFoe, 0x100, {3, 1});
    auto other = Foe(50.0, kLoner, 0x100, {4, 1});
    auto partner = c.captured_holds ? other : foe;
    unit::begin_hug(c.captured_holds ? *foe : *other, *partner);
    // The condition is put on the unit that is not captured, so its removal shows that the capture
    // reaches beyond its own target.
    other->add_condition(*velkor::info::find_conditioninf(kHug), 1.0);
    foe->add_condition(*velkor::info::find_conditioninf(kDark), 1.0);
    // Set by hand to stand for the darkness in force. The captured unit is the one given the dark
    // condition, so once it loses that, the value must go and an order must show the change.
    system_->conditions.dkfh = std::make_unique<float>(0.5f);
    ASSERT_TRUE(other->has_condition(kHug));
    ASSERT_TRUE(foe->has_condition(kDark));
    bool answer = false;
    (void)Apply(foe, 2, &answer);
    ASSERT_TRUE(answer) << c.why;
    EXPECT_FALSE(other->has_condition(kHug)) << c.why;
    EXPECT_FALSE(foe->has_condition(kDark)) << c.why;
    EXPECT_EQ(system_->conditions.dkfh, nullptr) << "no unit holds passive 131 any more";
    const bool shown = std::any_of(act_.log_suborders.begin(), act_.log_suborders.end(), [](const auto& so) {
      return dynamic_cast<const act::show_dark_so*>(so.get()) != nullptr;
    });
    EXPECT_TRUE(shown) << c.why;
  }
}

// Adds the join of a defeated enemy to the fixture. Join fills in the damage figures by hand, so a
// test can choose between a defeat in one blow and a slower one without running an attack.
class AutoCaptureTest : public CaptureActionsTest {
 protected:
  bool Join(const std::shared_ptr<unit::unit_t>& unit, double damage, std::int32_t hit_level, bool join_flag,
            act::subject_t* out = nullptr) {
    logic::target_entry_t& entry = Entry(unit);
    // A snapshot of 50 together with the damage total makes the one-blow case: 50 of 50 is one
    // blow, 10 of 50 is not. The unit's own HP is set apart from this, by the caller.
    entry.hp_snapshot = 50.0;
    entry.damage_total = damage;
    act::subject_t subject;
    subject.hit_level = hit_level;
    logic::auto_capture_t action(&act_, user_.get(), &touched_, &context_, &logic::builtin_effect_record(74),
                                 nullptr, join_flag);
    const bool joined = action.apply(subject, entry);
    if (out != nullptr) *out = subject;
    return joined;
  }
};

TEST_F(AutoCaptureTest, WhoMayJoin) {
  struct case_t {
    std::shared_ptr<unit::unit_t> target;
    bool known;
    bool floor_flag;
    bool player_side_user;
    bool joins;
    const char* why;
  };
  // The damage is 10 in each row, so no defeat counts as one blow and a roll is needed. The join
  // chance of kFoe is 1, so a refusal for that race comes from the condition named in the row and
  // not from bad luck.
  const std::vector<case_t> cases = {
      {Foe(0.0), false, false, true, true, "a defeated enemy"},
      {Foe(3.0), false, false, true, false, "a target still alive"},
      {Foe(0.0), true, false, true, false, "its race already joined"},
      {Foe(0.0), false, true, true, false, "the floor flag is set"},
      {Foe(0.0), false, false, false, false, "a user of the enemy side"},
      {Foe(0.0, kFoe, 0x300), false, false, true, false, "byte B bit 1"},
      {Foe(0.0, kLoner), false, false, true, false, "no capture record"},
  };
  for (const case_t& c : cases) {
    velkor::data::valets_section().modify().clear();
    if (c.known) velkor::data::add_valet(kCompanion, 1);
    game_mode_state().floor_flag = c.floor_flag;
    // The side is switched on the player itself, which user_ refers to, so the same user entry
    // serves both sides.
    player_->type = c.player_side_user ? 1 : 0;
    EXPECT_EQ(Join(c.target, 10.0, 2, false), c.joins) << c.why;
  }
}

TEST_F(AutoCaptureTest, AOneBlowDefeatFollowsTheJoinFlagAndOtherDefeatsRoll) {
  struct case_t {
    float chance;
    double damage;
    std::int32_t hit_level;
    bool join_flag;
    bool joins;
    const char* why;
  };
  // Damage is cut to a whole number before it is compared: 50.9 becomes 50 and is one blow, 49.9
  // becomes 49 and falls short. A chance of 0 that joins, or a chance of 1 that does not, shows
  // that no roll took place. Hit level 3 sends even a full 50 to the roll, whatever the flag says.
  const std::vector<case_t> cases = {
      {1.0f, 50.0, 2, false, false, "one blow without the flag: no roll"},
      {0.0f, 50.0, 2, true, true, "one blow with the flag: no roll"},
      {0.0f, 50.9, 2, true, true, "truncated damage"},
      {1.0f, 49.9, 2, false, true, "less than the maximum: the roll"},
      {0.0f, 49.9, 2, true, false, "less than the maximum: the roll fails"},
      {1.0f, 50.0, 3, false, true, "a hard hit rolls even in one blow"},
      {0.0f, 50.0, 3, true, false, "a hard hit rolls even with the flag"},
  };
  for (const case_t& c : cases) {
    velkor::data::valets_section().modify().clear();
    // The chance in the row just picks the race: kFoe has a join chance of 1, kStubborn keeps the
    // default of 0.
    const std::int32_t race = c.chance > 0.0f ? kFoe : kStubborn;
    EXPECT_EQ(Join(Foe(0.0, race), c.damage, c.hit_level, c.join_flag), c.joins) << c.why;
  }
}

TEST_F(AutoCaptureTest, AJoinReservesTheCompanionAndSaysSo) {
  const std::uint64_t generation = companion_generation();
  act::subject_t subject;
  ASSERT_TRUE(Join(Foe(0.0), 10.0, 2, false, &subject));
  // The fourth amount, next to the 1 to 3 of an ordinary capture, marks this way of joining, and
  // its line is 237 in place of 178.
  EXPECT_EQ(subject.amount, 4);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"7:237"}));
  EXPECT_TRUE(velkor::data::has_valet(kCompanion));
  EXPECT_EQ(velkor::data::reserves().pairs.size(), 1u);
  EXPECT_EQ(companion_generation(), generation + 1);
}

TEST_F(AutoCaptureTest, TheExecutorsListAddsItWithTheJoinFlagOfAnAttackingPlayer) {
  const velkor::info::skillinf_t& head = *velkor::info::find_skillinf(kAttack);
  logic::use_t use;
  use.act = &act_;
  use.user = user_.get();
  use.context = &context_;
  (void)logic::make_use_actions(use, touched_, head, head, nullptr);
  ASSERT_FALSE(use.actions.empty());
  // The automatic join is expected at the end of the list, after the actions of the skill itself.
  // The cast gives null if something else stands there.
  auto* joining = dynamic_cast<logic::auto_capture_t*>(use.actions.back().get());
  ASSERT_NE(joining, nullptr);
  EXPECT_TRUE(joining->join_flag);
  // Compares addresses, so the action must refer to the shared built-in record and not to a copy
  // of it.
  EXPECT_EQ(joining->record, &logic::builtin_effect_record(74));

  // The same skill is used again with a unit of the player's side that is not the player, so the
  // difference in the flag comes from the user alone.
  auto companion = Foe(50.0, kCompanion, 0x0002);
  logic::target_entry_t companion_entry(companion);
  logic::use_t other;
  other.act = &act_;
  other.user = &companion_entry;
  other.context = &context_;
  (void)logic::make_use_actions(other, touched_, head, head, nullptr);
  joining = dynamic_cast<logic::auto_capture_t*>(other.actions.back().get());
  ASSERT_NE(joining, nullptr);
  EXPECT_FALSE(joining->join_flag) << "a companion's attack rolls";
}

}  // namespace
