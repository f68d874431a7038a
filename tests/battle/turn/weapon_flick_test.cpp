// The weapon flick: when a player's use knocks its worn weapon away (a flicking record, a weapon
// that may go, a passive-102 try of a hit target on the flick stream), and the throw behind it.
#include "battle/turn/weapon_flick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/execution/skill_execution.h"
#include "tests/battle/logic/belongings_fixture.h"

namespace weapon_flick_test {

using namespace velkor::battle;
using velkor::data::rule_stream_t;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// The tests put a bag, a skill record and a list of hit targets together and ask whether the use
// flicks the player's weapon away. They vary one condition at a time, then follow the random
// draws, and last try the throw itself and the hook through which the skill execution asks. The
// draws come from one word of the dungeon state; setting it before a check and reading it
// afterwards shows how many were made.
class WeaponFlickTest : public belongings_test::BelongingsTest {
 protected:
  // A target that tries passive 102 once per chance.
  std::shared_ptr<battle_test::TestUnit> Target(const std::vector<float>& chances) {
    auto target = Place({1, 0}, 0x0100);
    for (float chance : chances) {
      // A negative or zero chance is allowed here and gives a try that cannot succeed.
      passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000778, 102, 0, chance));
      target->table->append(velkor::data::passive_kind(102),
                            {velkor::data::passive_t{0x21000778, 0, &record}, 1u});
    }
    return target;
  }
  static std::uint32_t FlickWord() { return StreamWord(rule_stream_t::weapon_flick); }
  // Writes the word through the writable dungeon state, so the next draw of the flick stream
  // starts from exactly this value.
  static void SetFlickWord(std::uint32_t word) {
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::weapon_flick) =
        word;
  }

  // The targets' tables keep pointers to these records. A deque leaves its elements in place when
  // more are appended; a vector could move them and leave the pointers dangling.
  std::deque<passiveinf_t> passives_;
  skillinf_t swing_ = rules_test::Effect(0x10000090, 2);
};

TEST_F(WeaponFlickTest, TheUseTheWeaponAndAHitTargetMustAllAllowTheFlick) {
  swing_.flags_83 = 0x02;
  // The first row allows the flick, and each other row changes a single column of it, so a failure
  // names the one condition that is not kept. The fallen row uses 0.5 hit points: a value above
  // zero can already count as fallen.
  struct case_t {
    const char* name;
    bool player;
    bool flicking_record;
    std::int32_t value_a;
    double hp;
    bool worn;
    bool cursed;
    bool hit;
    bool flicks;
  } cases[] = {
      {"all", true, true, 0, 10.0, true, false, true, true},
      {"not the player", false, true, 0, 10.0, true, false, true, false},
      {"no flick bit", true, false, 0, 10.0, true, false, true, false},
      {"value a", true, true, 1, 10.0, true, false, true, false},
      {"fallen", true, true, 0, 0.5, true, false, true, false},
      {"no weapon", true, true, 0, 10.0, false, false, true, false},
      {"cursed weapon", true, true, 0, 10.0, true, true, true, false},
      {"missed", true, true, 0, 10.0, true, false, false, false},
  };
  for (const case_t& c : cases) {
    // The herb comes first in the bag, so the worn weapon has to be searched for and cannot be
    // taken from the front.
    Bag(c.worn ? std::vector<velkor::data::item_t>{Item(belongings_test::kHerb, 2),
                                                   Worn(belongings_test::kSword, c.cursed)}
               : std::vector<velkor::data::item_t>{Item(belongings_test::kHerb, 2)});
    player_->store_hp(c.hp);
    auto other = Place({2, 2}, 0x0002);
    skillinf_t record = swing_;
    if (!c.flicking_record) record.flags_83 = 0;
    logic::use_context_t context(&record, 0, {}, 0);
    context.reserved_1 = c.value_a;
    // A chance of 1 always succeeds, so the passive never decides a row and the result depends on
    // the column alone.
    auto target = Target({1.0f});
    const std::vector<logic::hit_record_t> hits = {{target, c.hit, false}};
    // The two operands have different types, so one is cast to the common base; the result then
    // refers to the unit itself and not to a copy.
    unit::unit_t& user = c.player ? static_cast<unit::unit_t&>(*player_) : *other;
    EXPECT_EQ(logic::weapon_flick_check(user, context, hits), c.flicks) << c.name;
  }
}

TEST_F(WeaponFlickTest, EachPassive102RecordTriesOnTheFlickStream) {
  swing_.flags_83 = 0x02;
  Bag({Worn(belongings_test::kSword, false)});
  logic::use_context_t context(&swing_, 0, {}, 0);
  // Sure and impossible chances draw nothing.
  SetFlickWord(0x13579bdu);
  // Two tries that cannot succeed leave the word untouched, as does the sure one below, so the
  // stream moves only when chance really decides.
  EXPECT_FALSE(logic::weapon_flick_check(*player_, context, {{Target({0.0f, -1.0f}), true, false}}));
  EXPECT_EQ(FlickWord(), 0x13579bdu);
  EXPECT_TRUE(logic::weapon_flick_check(*player_, context, {{Target({1.0f}), true, false}}));
  EXPECT_EQ(FlickWord(), 0x13579bdu);

  // A middling chance draws one real per try, until one succeeds.
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    // The product wraps at 32 bits, but the factor is odd, so none of these seeds gives 0, a state
    // an xorshift generator could never leave.
    SetFlickWord(seed * 0x9e3779b9u);
    xorshift32_t replica(seed * 0x9e3779b9u);
    bool expected = false;
    // The replica repeats the rule by hand: a try succeeds when the chance is above the drawn
    // real, and success ends the tries. A first real of 0.2 means one draw, while 0.5 followed by
    // 0.6 means two and no flick.
    for (int tries = 0; tries < 2 && !expected; ++tries) expected = 0.3 > replica.canonical_real();
    EXPECT_EQ(logic::weapon_flick_check(*player_, context, {{Target({0.3f, 0.3f}), true, false}}), expected)
        << seed;
    // Equal words prove the same number of draws, not only the same answer; one try too many would
    // leave the stream a step ahead.
    EXPECT_EQ(FlickWord(), replica.state()) << seed;
  }
}

TEST_F(WeaponFlickTest, AFlickWithoutAWornWeaponLeavesTheDirection) {
  // The bag holds either a cursed worn sword or just a herb. Both make the throw answer false
  // before it has changed the direction, the orders or the bag.
  for (const bool cursed : {false, true}) {
    Bag(cursed ? std::vector<velkor::data::item_t>{Worn(belongings_test::kSword, true)}
               : std::vector<velkor::data::item_t>{Item(belongings_test::kHerb, 1)});
    player_->dir = 5;
    act::orders_t orders;
    EXPECT_FALSE(logic::flick_weapon(orders, *player_)) << cursed;
    EXPECT_EQ(player_->dir, 5) << cursed;
    EXPECT_TRUE(orders.empty()) << cursed;
    EXPECT_EQ(BagNow().size(), 1u) << "the bag keeps its item";
  }
}

TEST_F(WeaponFlickTest, TheExecutionAnswersAGivenFlickSlotThroughTheInstalledCheck) {
  rules_test::RuleHooksGuard hooks;
  swing_.flags_83 = 0x02;
  Bag({Worn(belongings_test::kSword, false)});
  std::int32_t asked = 0;
  // Makes a check with a fixed answer that counts its calls. The answer is captured by value,
  // because the parameter is gone by the time the returned function runs; the counter is captured
  // by reference and outlives it.
  const auto answer = [&](bool flicks) {
    return [&asked, flicks](unit::unit_t&, const logic::use_context_t&,
                            const std::vector<logic::hit_record_t>&) {
      ++asked;
      return flicks;
    };
  };
  struct case_t {
    std::function<bool(unit::unit_t&, const logic::use_context_t&, const std::vector<logic::hit_record_t>&)>
        check;
    std::int32_t flick;
    // With no check installed the slot is still set to 0 and nothing is asked, so an empty hook
    // means no flick.
    std::int32_t asked;
  } cases[] = {{answer(true), 1, 1}, {answer(false), 0, 1}, {nullptr, 0, 0}};
  for (const case_t& c : cases) {
    asked = 0;
    logic::rule_hooks().weapon_flick_check = c.check;
    logic::use_context_t context(&swing_, 0, {}, 0);
    act::orders_t orders;
    std::shared_ptr<act::action_t> action;
    std::uint8_t redirected = 0;
    const std::uint8_t options = 0x03;
    // The slot starts at 7, a value the execution does not give here, so a result of 0 shows that
    // it was written and not merely left alone.
    std::int32_t flick = 7;
    ASSERT_NE(logic::execute_skill(orders, action, *player_, redirected, context, nullptr, 1, 0, &flick,
                                   &options, nullptr, nullptr, nullptr, nullptr, 0, 0),
              0);
    EXPECT_EQ(flick, c.flick);
    EXPECT_EQ(asked, c.asked);
  }
  // The hook is emptied first, so that the check found afterwards can only come from the install
  // call.
  logic::rule_hooks().weapon_flick_check = nullptr;
  logic::install_weapon_flick_check();
  EXPECT_TRUE(static_cast<bool>(logic::rule_hooks().weapon_flick_check));
}

}  // namespace weapon_flick_test
