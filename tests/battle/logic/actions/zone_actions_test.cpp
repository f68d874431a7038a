// Zones and the usage-rate test: what blocks a zone and how the log names it, and the usage
// rule's hit-point threshold, indexed arrays and shared roll.
#include "battle/logic/actions/zone_actions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle_records/bt_param.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/execution/effect_evaluations.h"
#include "battle/logic/context/usage_rate.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kFoe = 0x21000011;
constexpr std::int32_t kZone = 0x21000950;
constexpr std::int32_t kTrapId = 0x01000951;  // a trap id: named in green
constexpr std::int32_t kItemId = 0x04000952;  // top byte 4: named in yellow
constexpr std::int32_t kPadId = 0x21000953;   // kind 12: never blocks
constexpr std::int32_t kVentId = 0x21000954;  // kind 4, subkind 7: never blocks
constexpr std::int32_t kSkill = 0x10000130;

velkor::info::unitinf_t Object(std::int32_t id, std::int32_t kind, std::int32_t subkind = 0) {
  velkor::info::unitinf_t record = battle_test::UnitInfo(id);
  record.kind = kind;
  // The subkind travels in race_mask, whatever the member's name suggests. The zone has 2 and the
  // vent 7, and the vent's 7 is what keeps a kind 4 object from blocking.
  record.race_mask = subkind;  // the int at offset 20
  return record;
}

// The fixture supplies the unit records and the log texts, and the tests build the zone action or
// call the evaluation themselves. Lines turns the collected log suborders into plain strings for
// comparison.
class ZoneActionsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>(
        "btUnit", {battle_test::UnitInfo(kFoe), Object(kZone, 4, 2), Object(kTrapId, 4), Object(kItemId, 1),
                   Object(kPadId, 12), Object(kVentId, 4, 7)});
    system_ = &Start();
    load_bt_text();
    // The templates begin with their own number, so a finished line shows which text was used.
    // They are set after load_bt_text so that loading cannot overwrite them.
    get_bt_text_group(2)[94] = velkor::make_basic_string("94 <str>");
    get_bt_text_group(2)[95] = velkor::make_basic_string("95 <unit>");
    // Group 1 is keyed by unit id and supplies the names that the blocked line puts inside its
    // colour tag.
    get_bt_text_group(1)[kTrapId] = velkor::make_basic_string("Spike");
    get_bt_text_group(1)[kItemId] = velkor::make_basic_string("Herb");
  }
  void TearDown() override {
    reset_bt_param(nullptr);
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Suborders of another type are skipped, so a zone that was placed, which logs a
  // discard_object_3 first, still yields a single line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_.log_suborders)
      if (const auto* line = dynamic_cast<const act::show_log_t<4>*>(suborder.get()))
        lines.push_back(*line->text);
    return lines;
  }

  system_t* system_ = nullptr;
  velkor::info::skillinf_t skill_ = rules_test::Effect(kSkill, 1);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
};

TEST_F(ZoneActionsTest, AZoneLiesUnderTheUserUnlessAnObjectOtherThanAZoneLikeOneIsThere) {
  struct Case {
    const char* name;
    std::int32_t lying;  // 0: nothing
    bool placed;
    std::string line;
  };
  // The objects that let a zone through are kind 12 and kind 4 with subkind 7. The other two block
  // it, and the tag before the name follows the top byte of the id: 0x01 gives 40ff40 and 0x04
  // gives ffff40.
  const std::vector<Case> cases = {
      {"free", 0, true, "95 "},
      {"kind 12", kPadId, true, "95 "},
      {"kind 4 subkind 7", kVentId, true, "95 "},
      {"a trap", kTrapId, false, "94 [40ff40]Spike"},
      {"an object of top byte 4", kItemId, false, "94 [ffff40]Herb"},
  };
  auto record = rules_test::Effect(kSkill | 0x800000, 35);
  record.params[0] = kZone;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system_->lowers.entries.clear();
    act_.log_suborders.clear();
    auto user = rules_test::AddEnemy(*system_, kFoe, {2, 1});
    // The object goes on {2, 1}, the user's own cell, because that is where the zone would lie.
    if (c.lying != 0) system_->add_lower(*velkor::info::find_unitinf(c.lying), {2, 1}, 0, 1);
    logic::target_entry_t entry(user);
    logic::add_zone_t zone(&act_, &entry, &touched_, &context_, &record, nullptr);
    act::subject_t subject;
    // The hit level is filled in by hand, as apply is called directly here.
    subject.hit_level = 2;
    // is_hit and apply have to agree, and since one line is expected after both, the test and the
    // application together log once.
    EXPECT_EQ(zone.is_hit(entry), c.placed);
    EXPECT_EQ(zone.apply(subject, entry), c.placed);
    const bool zone_lies = std::any_of(system_->lowers.entries.begin(), system_->lowers.entries.end(),
                                       [](const auto& e) { return e.object->info->id == kZone; });
    EXPECT_EQ(zone_lies, c.placed);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The comparison stops at the length of the expected text, so what follows the name, or the
    // unit name after "95 ", is not checked.
    EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line);
    EXPECT_EQ(act_.log_suborders.front()->kind(), c.placed ? "discard_object_3" : "show_log_4");
  }
}

// {"<skill>": {"usage-rate": {members}}}; a member's value is a number or a list.
using Member = std::pair<const char*, std::vector<double>>;
// Without the rule the entry still exists and holds just its "text" member, which is how the test
// tells a skill with no rule from a rule with no members.
std::vector<std::uint8_t> UsageTree(std::int32_t key, const std::vector<Member>& members,
                                    bool with_rule = true) {
  velkor::tree_object_writer_t root;
  root.put_string(std::to_string(key).c_str());
  {
    auto entry = velkor::tree_object_writer_t::open_nested(root);
    entry.put_string("text");
    entry.put_string("none");
    if (with_rule) {
      entry.put_string("usage-rate");
      auto rule = velkor::tree_object_writer_t::open_nested(entry);
      for (const auto& [name, values] : members) {
        rule.put_string(name);
        // A single value is written as a bare number, so this helper cannot produce a list of one
        // element; no values at all give an empty list.
        if (values.size() == 1) {
          rule.write_double(values[0]);
          continue;
        }
        auto list = velkor::tree_array_writer_t::open_nested(rule);
        for (double value : values) list.write_double(value);
      }
    }
  }
  return root.finish();
}

TEST_F(ZoneActionsTest, TheUsageRuleDecidesByHitPointsAlliesAndTrapsWithOneRollValue) {
  struct Case {
    const char* name;
    std::vector<Member> members;
    double hp_share;
    // Passed as the last argument of the evaluation. With 1 the answer is 0 even though the life
    // threshold is met, and with 2 it is 1 for a rule without members.
    std::int32_t extra;
    std::int32_t expected;
    bool with_rule = true;
  };
  // Allies and traps point opposite ways. With 3 as the ally index, {0, 0, 1} is too short and
  // gives 0, while {0, 0, 0, 0} has a 0 there and gives 1. With 1 as the trap index, 1 gives 1 and
  // 0.0001 gives 0. A distance value of 0 turns both around: an ally value of 1 no longer refuses,
  // and a trap value of 1 no longer allows.
  const std::vector<Case> cases = {
      {"no rule", {}, 1.0, 0, 0, false},
      {"extra 1", {{"life", {0.5}}}, 1.0, 1, 0},
      {"extra 2", {}, 1.0, 2, 1},
      {"life reached", {{"life", {0.5}}}, 0.6, 0, 1},
      {"life not reached, nothing else", {{"life", {0.5}}}, 0.4, 0, 1},
      {"life not reached, allies decide", {{"life", {0.5}}, {"friendly-unit", {1}}}, 0.4, 0, 0},
      {"allies past the end", {{"friendly-unit", {0, 0, 1}}}, 1.0, 0, 0},
      {"allies at index 3 of 4", {{"friendly-unit", {0, 0, 0, 0}}}, 1.0, 0, 1},
      {"a far player halves nothing", {{"friendly-unit", {1}}, {"distance", {0, 0, 0, 0.0}}}, 1.0, 0, 1},
      {"a trap roll that fails", {{"trap", {0, 0.0001, 1}}}, 1.0, 0, 0},
      {"a certain trap roll", {{"trap", {1, 1, 1}}}, 1.0, 0, 1},
      {"a negative trap value is no rule", {{"trap", {1, -1, 1}}}, 1.0, 0, 1},
      {"a trap roll at distance factor 0 fails", {{"trap", {1}}, {"distance", {0}}}, 1.0, 0, 0},
  };
  auto player = AddPlayer(kFoe, {0, 0}, 10.0);
  auto user = rules_test::AddEnemy(*system_, kFoe, {3, 0});
  rules_test::AddEnemy(*system_, kFoe, {4, 0});
  rules_test::AddEnemy(*system_, kFoe, {5, 0});
  LayTrap({1, 3}, 4);
  // The record id has bit 0x800000 set, but the tree is keyed by plain kSkill, so the bit must not
  // take part in the lookup.
  auto record = rules_test::Effect(kSkill | 0x800000, 65);
  const auto evaluate = logic::evaluation_for_kind(65);
  ASSERT_NE(evaluate, nullptr);
  // Three NPCs stand on the floor, the user among them, the player is three cells away and one
  // trap lies there. Nothing in the loop moves or removes them, so these indices hold for all the
  // cases.
  EXPECT_EQ(logic::living_allies_index(*user), 3u);
  EXPECT_EQ(logic::distance_to_player_index(*user), 3u);
  EXPECT_EQ(logic::trap_count_index(*user), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_bt_param(std::make_unique<bt_param_t>(UsageTree(kSkill, c.members, c.with_rule)));
    // Hit points are a share of the maximum, to be set against the life value of 0.5: 0.6 reaches
    // it and 0.4 does not.
    user->set_hp(user->get_max_hp() * c.hp_share, false, user->get_max_hp());
    // Reseeding gives each case the same roll, so the results do not depend on the order of the
    // cases. The seed must not be zero, because a xorshift generator never leaves the zero state.
    user->get_ai()->skill_rng = velkor::Xorshift::xorshift_t<64>(0x2545F4914F6CDD1Dull);
    const std::uint64_t before = user->get_ai()->skill_rng.state();
    EXPECT_EQ(evaluate(*user, *player, record, c.extra), c.expected);
    // Covers the cases that reach the rule. They move the generator by one step even if no allies
    // or trap value is there to roll against, so adding a member to a rule does not shift later
    // draws.
    if (c.extra == 0 && c.with_rule) {
      velkor::Xorshift::xorshift_t<64> once(before);
      once.next();
      EXPECT_EQ(user->get_ai()->skill_rng.state(), once.state()) << "one step per test";
    }
  }
}

}  // namespace
