// Dropping a target to one HP, absorbing HP, message lines filled from registered names, and the
// living key-unit test.
#include "battle/logic/damage/sacrifice_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/unit/player.h"
#include "data/items/item_record.h"
#include "data/sections/game_variables.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kPotion = 0x02000010;
// Message records carry this number at offset 32, and SetUp stores the matching text under it in
// group 2.
constexpr std::int32_t kMessage = 300;

// Writes four bytes straight into the record at a byte offset. Nothing checks the offset, so it
// has to match the record's layout.
void SetInt(velkor::info::skillinf_t& record, std::size_t offset, std::int32_t value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}
// Stores the float's own bit pattern. A rate written through SetInt would be converted to an
// integer first and lose its fraction.
void SetFloat(velkor::info::skillinf_t& record, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}

// Returns the text of a log line, with a prefix for numbers 5 and 7, so that a comparison also
// shows the moment. Any other suborder gives its kind name.
std::string Line(const act::suborder_t& suborder) {
  if (const auto* line = dynamic_cast<const act::show_log_t<4>*>(&suborder)) return *line->text;
  if (const auto* line = dynamic_cast<const act::show_log_t<5>*>(&suborder)) return "5:" + *line->text;
  if (const auto* line = dynamic_cast<const act::show_log_t<7>*>(&suborder)) return "7:" + *line->text;
  return suborder.kind();
}

// Gives one entry per suborder, log line or not, so the size checks in the tests also catch an
// unexpected suborder.
std::vector<std::string> Lines(const act::action_t& action) {
  std::vector<std::string> lines;
  for (const auto& suborder : action.log_suborders) lines.push_back(Line(*suborder));
  return lines;
}

// The process clock at a chosen second, put back afterwards.
class ClockAt {
 public:
  ClockAt() : scoped_(&source_) {
    platform::clock::ProcessClock().restart();
    GetElapsedTime();
  }
  ~ClockAt() { platform::clock::ProcessClock().restart(); }
  // Time moves by the given seconds and not by itself, which makes the ages of registered names
  // exact.
  void Advance(double seconds) { source_.advance(seconds); }

 private:
  // Members are built in the order they are declared. The source has to come first because scoped_
  // is constructed with its address.
  platform::clock::ManualSource source_;
  platform::clock::ScopedSource scoped_;
};

class SacrificeActionsTest : public rules_test::UseTest {
 protected:
  SacrificeActionsTest() : UseTest(0x10000400) {}
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace, 1, 80.0f)});
    Start();
    load_bt_text();
    get_bt_text_group(2)[16] = velkor::make_basic_string("<unit> gained <num> HP.");
    get_bt_text_group(2)[17] = velkor::make_basic_string("<unit> fell to <num> HP.");
    get_bt_text_group(2)[96] = velkor::make_basic_string("<unit> can no longer recover.");
    get_bt_text_group(2)[kMessage] = velkor::make_basic_string("<unit> used <item>.");
    user_ = Place({0, 0}, 0x0002);
    // Place has just appended the unit's info record, so back() is the user's. Placing another
    // unit before this line would change the wrong record's maximum HP.
    infos_.back().base[0] = 100.0f;
    // With 40 of 100 HP the user has room for the gains below, so no expectation is cut off at the
    // maximum.
    user_->raw_hp = 40.0;
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    // Pending names are kept outside the fixture. They are cleared before and after a test so that
    // one test's names cannot fill another's message.
    logic::clear_pending_tag_fills();
  }
  void TearDown() override {
    logic::clear_pending_tag_fills();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // A unit of 80 maximum HP; info byte 70 as given (bit 1 inert, bit 5 reacts to cues).
  std::unique_ptr<logic::target_entry_t> Target(double hp, std::uint8_t byte_70 = 0) {
    auto unit = Place({1, 1}, 0x0100);
    infos_.back().base[0] = 80.0f;
    reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = byte_70;
    unit->raw_hp = hp;
    return std::make_unique<logic::target_entry_t>(unit);
  }
  // Builds the record that a hit would have left. Level 2 counts as a hit in the tests below,
  // while level 1 stands for a miss.
  static act::subject_t Hit(const logic::target_entry_t& entry, std::int32_t level = 2) {
    act::subject_t subject;
    subject.hit_level = level;
    subject.info = entry.unit->info;
    return subject;
  }
  // The action receives the record's address, so the record must live as long as the action is
  // used. A temporary is enough when apply is called in the same expression; otherwise the record
  // needs a name.
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record) {
    return std::make_unique<Action>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  }
  // Fills the four values the absorb tests vary: flags at offset 32, the source of the amount at
  // 36, the rate at 52 and a fixed amount at 56.
  static velkor::info::skillinf_t Absorb(std::int32_t flags, std::int32_t source, float rate,
                                         float offset = 0.0f) {
    auto record = Effect(0x10800400, 42);
    SetInt(record, 32, flags);
    SetInt(record, 36, source);
    SetFloat(record, 52, rate);
    SetFloat(record, 56, offset);
    return record;
  }
  static velkor::info::skillinf_t Message(std::int32_t id, std::int32_t moment) {
    auto record = Effect(0x10800400, 69);
    SetInt(record, 32, id);
    SetInt(record, 40, moment);
    return record;
  }
};

// The HP left is the smallest double above 1. Starting from exactly 1.0 that would be a tiny gain,
// so the reported change is held at minus the smallest normal double, which keeps it negative and
// not zero.
TEST_F(SacrificeActionsTest, ATargetAtOneHpLosesTheSmallestNormalDoubleAndStillShowsOne) {
  auto target = Target(1.0);
  auto subject = Hit(*target);
  const auto record = Effect(0x10800400, 34);
  ASSERT_TRUE(Make<logic::sacrifice_t>(record)->apply(subject, *target));
  EXPECT_EQ(target->unit->get_raw_hp(), 1.0000000000000002);
  EXPECT_EQ(subject.hp.change, -2.2250738585072014e-308);
  EXPECT_EQ(subject.hp.change, -std::numeric_limits<double>::min());
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_NE(Lines(act_)[0].find("fell to 1 HP"), std::string::npos) << Lines(act_)[0];

  auto full = Target(50.0);
  subject = Hit(*full);
  ASSERT_TRUE(Make<logic::sacrifice_t>(record)->apply(subject, *full));
  // From 50 HP the change is the plain difference to the same end value, so the lower limit on the
  // loss plays no part here.
  EXPECT_EQ(subject.hp.change, -(50.0 - 1.0000000000000002));
  EXPECT_EQ(subject.hp.before, 50.0);
}

TEST_F(SacrificeActionsTest, RefusalsAndTheCueCode) {
  const auto record = Effect(0x10800400, 34);
  struct Case {
    double hp;
    std::uint8_t byte_70;
    std::int32_t level;
    // Refused are a miss at level 1, a unit already below 1 HP and an inert unit. Level 3 is
    // accepted as well as level 2.
    bool applies;
  } cases[] = {{30.0, 0, 1, false}, {0.5, 0, 2, false}, {30.0, 0x02, 2, false}, {30.0, 0, 3, true}};
  for (const Case& c : cases) {
    auto target = Target(c.hp, c.byte_70);
    auto subject = Hit(*target, c.level);
    EXPECT_EQ(Make<logic::sacrifice_t>(record)->apply(subject, *target), c.applies) << c.hp << " " << c.level;
    // A refusal must also leave the HP alone, not just return false.
    if (!c.applies) { EXPECT_EQ(target->unit->get_raw_hp(), c.hp); }
  }
  // Code 12 needs a reacting unit, the action's bit 0 and the record's byte 81 bit 5 clear.
  act_.flags = 0x01;
  auto reacting = Target(30.0, 0x20);
  auto subject = Hit(*reacting);
  Make<logic::sacrifice_t>(record)->apply(subject, *reacting);
  EXPECT_EQ(subject.codes, std::vector<std::int32_t>{12});
  // The copy differs from the record in byte 81 alone, and the second target reacts like the
  // first, so the missing code can only come from that bit.
  auto quiet = record;
  reinterpret_cast<std::uint8_t*>(&quiet)[81] = 0x20;
  auto other = Target(30.0, 0x20);
  subject = Hit(*other);
  Make<logic::sacrifice_t>(quiet)->apply(subject, *other);
  EXPECT_TRUE(subject.codes.empty());
}

TEST_F(SacrificeActionsTest, ThePlayerLosesRecoveryAndScriptVariable25IsSet) {
  auto player = AddPlayer(kPlayerRace, {3, 2}, 60.0);
  logic::target_entry_t target(player);
  act::subject_t subject;
  subject.hit_level = 2;
  subject.info = player->info;
  // The variable is cleared first so that the 1 expected below can only come from this call.
  velkor::data::set_ivalue(25, 0);
  ASSERT_TRUE(Make<logic::sacrifice_t>(Effect(0x10800400, 34))->apply(subject, target));
  EXPECT_EQ(current_system()->conditions.general_int, -1);
  EXPECT_EQ(velkor::data::ivalues()[25], 1);
  ASSERT_EQ(Lines(act_).size(), 2u);
  // The HP line is logged first and the recovery line second; both are written for the player
  // within the same call.
  EXPECT_NE(Lines(act_)[1].find("can no longer recover"), std::string::npos);
}

TEST_F(SacrificeActionsTest, AbsorbFloorsEachGainToAtLeastOneAndReportsTheTotalOnce) {
  // This source value makes the amount come from the damage the target has taken. The cast is
  // needed because the constant does not fit a signed 32-bit literal.
  const auto taken = Absorb(0, static_cast<std::int32_t>(0x80000000u), 0.3f);
  auto action = Make<logic::absorb_t>(taken);
  auto small = Target(30.0);
  small->damage_total = 2.0;
  auto subject = Hit(*small);
  ASSERT_TRUE(action->apply(subject, *small));
  EXPECT_EQ(user_->get_raw_hp(), 41.0) << "0.6 floors to 0, raised to 1";
  auto untouched = Target(30.0);
  subject = Hit(*untouched);
  EXPECT_FALSE(action->apply(subject, *untouched)) << "no damage taken";
  // The total comes from the accepted target alone: the refused one adds nothing, not even the
  // minimum of 1.
  action->after_compute({}, 2);
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_NE(Lines(act_)[0].find("gained 1 HP."), std::string::npos) << Lines(act_)[0];

  act_.log_suborders.clear();
  // The user's HP record and hit points are both reset. Otherwise the HP before the second round
  // would still be the one kept from the first.
  act_.user.hp = {};
  user_->raw_hp = 40.0;
  const auto share = Absorb(0, 10, 0.5f);  // half the target's capped HP
  auto three = Make<logic::absorb_t>(share);
  // One action handles all three targets because it gathers the total. Half of 10 is 5, three
  // times gives 15, and the user goes from 40 to 55.
  for (int i = 0; i < 3; ++i) {
    auto target = Target(10.0);
    auto hit = Hit(*target);
    ASSERT_TRUE(three->apply(hit, *target));
  }
  EXPECT_TRUE(act_.log_suborders.empty()) << "nothing before the targets are done";
  EXPECT_EQ(act_.user.hp.change, 15.0);
  // The HP before is the value ahead of the first gain and is not overwritten by the second or
  // third.
  EXPECT_EQ(act_.user.hp.before, 40.0);
  EXPECT_EQ(user_->get_raw_hp(), 55.0);
  three->after_compute({}, 2);
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_NE(Lines(act_)[0].find("gained 15 HP"), std::string::npos);
  three->after_compute({}, 2);
  EXPECT_EQ(Lines(act_).size(), 1u) << "the total was cleared";
}

// Bit 0 of the flags admits a target below 1 HP, bit 1 a target that was missed. An inert unit is
// refused even with both bits set.
TEST_F(SacrificeActionsTest, AbsorbFlagsLetMissedAndFallenTargetsBeDrained) {
  struct Case {
    std::int32_t flags;
    std::int32_t level;
    double hp;
    std::uint8_t byte_70;
    bool applies;
  } cases[] = {
      {0, 1, 30.0, 0, false}, {2, 1, 30.0, 0, true},     {0, 2, 0.5, 0, false},
      {1, 2, 0.5, 0, true},   {3, 2, 30.0, 0x02, false},
  };
  for (const Case& c : cases) {
    auto target = Target(c.hp, c.byte_70);
    auto subject = Hit(*target, c.level);
    // The rate is 0 and the fixed amount 2, so whether the absorption applies does not hang on the
    // target's HP multiplied by a rate.
    EXPECT_EQ(Make<logic::absorb_t>(Absorb(c.flags, 10, 0.0f, 2.0f))->apply(subject, *target), c.applies)
        << c.flags << " " << c.level << " " << c.hp;
  }
}

TEST_F(SacrificeActionsTest, AMessageTakesAMatchingNameAndDropsStaleOnes) {
  ClockAt clock;
  clock.Advance(100.0);
  velkor::data::item_t potion;
  potion.id = kPotion;
  potion.info = &infos_.emplace_back(battle_test::UnitInfo(kPotion));
  logic::register_item_name_fill(potion, kPotion, user_->get_race());
  // This name is for the same item but another owner. It shows that a message also clears old
  // names that could never have matched it.
  logic::pending_tag_fill_t stranger;
  stranger.owner = 0x20000999;
  stranger.subject = kPotion;
  stranger.text = velkor::make_basic_string("Other");
  logic::insert_pending_tag_fill(GetElapsedTime(), stranger);
  EXPECT_EQ(logic::pending_tag_fill_count(), 2u);

  // The message finds its name through the used item's id together with the user's race, the two
  // values passed to the registration above.
  context_.item_id = kPotion;
  clock.Advance(31.0);
  Make<logic::message_t>(Message(kMessage, 4))->before_compute({});
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_NE(Lines(act_)[0].find("<item>"), std::string::npos) << "31 s old: dropped, " << Lines(act_)[0];
  EXPECT_EQ(logic::pending_tag_fill_count(), 0u);

  act_.log_suborders.clear();
  logic::register_item_name_fill(potion, kPotion, user_->get_race());
  // A name aged 29 seconds is still used, while one aged 31 was dropped, so the limit lies between
  // the two.
  clock.Advance(29.0);
  Make<logic::message_t>(Message(kMessage, 12))->before_compute({});
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_EQ(Lines(act_)[0].rfind("5:", 0), 0u) << "offset 40 = 12 shows at moment 5";
  EXPECT_EQ(Lines(act_)[0].find("<item>"), std::string::npos) << Lines(act_)[0];
  EXPECT_NE(Lines(act_)[0].find("[ffff40]"), std::string::npos);
  EXPECT_EQ(logic::pending_tag_fill_count(), 0u) << "used once";

  act_.log_suborders.clear();
  Make<logic::message_t>(Message(0, 4))->before_compute({});
  EXPECT_TRUE(act_.log_suborders.empty()) << "message 0 writes nothing";
}

TEST_F(SacrificeActionsTest, AnItemWithoutARecordRegistersNothing) {
  // The id is set but info is not, and a name can only be registered for an item that has its
  // record.
  velkor::data::item_t bare;
  bare.id = kPotion;
  logic::register_item_name_fill(bare, kPotion, kPlayerRace);
  EXPECT_EQ(logic::pending_tag_fill_count(), 0u);
}

TEST_F(SacrificeActionsTest, ASecondStepIsAskedAfterATheftOnlyWhenNoUnitIsLeftToAct) {
  const auto record = Effect(0x10800400, 38);
  system_t& world = *current_system();
  struct Case {
    bool theft;
    bool money;
    double queued_hp;  // 0: the queue is empty
    bool marked;
  } cases[] = {{true, false, 0.0, true},
               {false, true, 0.5, true},
               {false, false, 0.0, false},
               {true, false, 30.0, false}};
  for (const Case& c : cases) {
    world.second_table_units.clear();
    std::shared_ptr<battle_test::TestUnit> queued;
    if (c.queued_hp > 0.0) {
      queued = Place({5, 3}, 0x0100);
      queued->raw_hp = c.queued_hp;
      world.second_table_units.push_back(queued);
    }
    // The mark is set on the user's entry, which the cases share, so it must be cleared before
    // each of them.
    user_entry_->result_mark = 0;
    auto target = Target(30.0);
    target->theft_message = c.theft ? 1 : 0;
    target->money_message = c.money ? 1 : 0;
    auto subject = Hit(*target);
    // The call reports success in all four cases. Whether a second step was asked for can be read
    // from the mark alone.
    EXPECT_TRUE(Make<logic::req_step_t>(record)->apply(subject, *target));
    EXPECT_EQ(user_entry_->result_mark != 0, c.marked) << c.theft << c.money << " " << c.queued_hp;
  }
  world.second_table_units.clear();
}

TEST_F(SacrificeActionsTest, OnlyALivingKeyUnitCounts) {
  system_t& world = *current_system();
  EXPECT_FALSE(logic::has_living_marked_enemy(world)) << "the user is no key unit";
  auto key = Place({4, 2}, 0x0200);
  // A unit counts as living at 1 HP but not at 0.5, so a check for HP above zero would give the
  // wrong answer here.
  key->raw_hp = 0.5;
  EXPECT_FALSE(logic::has_living_marked_enemy(world));
  key->raw_hp = 1.0;
  EXPECT_TRUE(logic::has_living_marked_enemy(world));
}

}  // namespace
