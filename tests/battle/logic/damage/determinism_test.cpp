// A fixed fight replayed from the same seeds gives the same result: 50 strikes with criticals,
// strong hits and drains on the rule streams, and every defeat settled with its experience,
// money, devil points and dropped items.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/context/floor_settings.h"
#include "battle/logic/context/kept_settings.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using velkor::data::rule_stream_t;

constexpr std::int32_t kPlayerRace = 0x21000001;
// Used only for passive records: it has no row in the unit table, and the attacker gains its
// traits when Fight loads the passives of this id onto a placed unit.
constexpr std::int32_t kStriker = 0x21000080;
constexpr std::int32_t kFoe = 0x21000081;
constexpr std::int32_t kHerb = 0x23000080;

struct FightResult {
  std::vector<double> hp;
  std::int32_t experience = 0;
  std::int32_t money = 0;
  float dp = 0.0f;
  std::size_t drops = 0;
  std::size_t defeats = 0;
  // The words of the rule streams in enum order, then the chance generator's state; one extra or
  // missing draw during a fight would normally show up here even if the totals agreed.
  std::vector<std::uint32_t> streams;

  // Compares member by member with no tolerance, so HP must match to the last bit and the lists
  // must match in length and order.
  bool operator==(const FightResult&) const = default;
};

class FightDeterminismTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    WriteLevelTable();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kFoe, 1, 45.0f),
                                    game_tables::Item(kHerb, 6, 0, 9)});
    // The striker: criticals (20), strong hits (21) and HP drain (19), each by chance.
    auto critical = game_tables::Passive(kStriker, 20, 0, 0.2f, 0.2f);
    auto strong = game_tables::Passive(kStriker, 21, 0, 0.3f, 0.3f);
    auto drain = game_tables::Passive(kStriker, 19, 0, 0.5f, 0.5f);
    const std::int32_t percent = 40;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&drain) + 20, &percent, 4);
    Write<velkor::info::passiveinf_t>("btPassive", {critical, strong, drain});
    WriteConfig({{6, 99}, {9, 99999999}, {21, 0.5}, {22, 0.5}, {23, 0.5}, {24, 0.5}, {48, 2}});
    // Every race yields the same record with a base experience of 30, so the experience total does
    // not depend on race data the tables here lack.
    logic::rule_hooks().race_defeat_record = [](const velkor::info::unitinf_t&) {
      logic::race_defeat_record_t record;
      record.base_experience = 30.0f;
      return record;
    };
  }

  // Each foe carries 7 money and one herb, which is where the expected 7 per defeat and one drop
  // per defeat come from. The returned pointer and the entry in the battle's unit map share one
  // object, so a defeated foe has to be removed from both.
  std::shared_ptr<unit::enemy_unit_t> Foe(system_t& system, std::int32_t x) {
    unit::enemy_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = velkor::info::find_unitinf(kFoe);
    args.type = 0x0100;
    args.cell = {x, 2};
    auto foe = std::make_shared<unit::enemy_unit_t>(args);
    foe->area = {x, 2, x + 1, 3};
    foe->set_hp(45.0, false, 45.0);
    foe->add_money(7);
    velkor::data::item_t herb;
    herb.init(velkor::info::find_unitinf(kHerb), 2);
    herb.stack_count = 1;
    foe->carry(herb);
    system.units[foe->serial] = foe;
    return foe;
  }

  // Runs one whole fight and gathers its outcome. Experience, money and points are read from state
  // outside this function, so a caller must end the battle and reload before calling it again.
  FightResult Fight(std::uint32_t seed) {
    system_t& system = Start();
    // Seeded before any unit is added, so a draw made while placing them would also come from the
    // fixed seed.
    SeedStreams(seed);
    auto player = AddPlayer(kPlayerRace, {0, 0}, 100.0);
    auto striker = Place({1, 1}, 0x0002);
    striker->AddPassivesOf(kStriker);
    striker->raw_hp = 20.0;
    std::vector<std::shared_ptr<unit::enemy_unit_t>> foes = {Foe(system, 0), Foe(system, 1), Foe(system, 2)};

    auto record = Effect(0x10000100, 2);
    reinterpret_cast<std::uint8_t*>(&record)[32] = 0x01;
    record.factors[0] = 1.0f;
    record.factors[2] = 1.0f;
    const std::int32_t none = -1;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 68, &none, 4);
    // The context keeps a pointer to this record and every defeat is settled with it, so it must
    // live as long as the loop.
    auto skill = Effect(0x10000070, 1);
    logic::use_context_t context{&skill, 0, {}, 0};
    logic::touched_items_t touched;

    FightResult result;
    for (int use = 0; use < 50; ++use) {
      // Strikes rotate over the three slots: 0, 1, 2, 0 and so on, giving 17 strikes to slots 0
      // and 1 and 16 to slot 2.
      const std::size_t slot = static_cast<std::size_t>(use) % foes.size();
      act::action_t act;
      logic::target_entry_t user(striker);
      // Runs from 18 to 24 and starts over; as 7 and 3 share no factor, each slot meets all seven
      // values, and the pairing repeats after 21 strikes.
      user.status[1] = 18.0 + use % 7;
      logic::target_entry_t target(foes[slot]);
      act::subject_t subject;
      subject.hit_level = 2;
      subject.info = foes[slot]->info;
      logic::attack_t attack(&act, &user, &touched, &context, &record, nullptr);
      attack.compute(subject, target, {&target});
      // A foe left with less than 1 HP counts as defeated, so 0.4 is settled and 1.0 is not. A
      // survivor keeps its remaining HP for the next strike on its slot.
      if (foes[slot]->get_raw_hp() >= 1.0) continue;
      act::log_t log(0, "");
      logic::defeat_to_log(striker.get(), *foes[slot], &skill, 0, log);
      for (const auto& suborder : log.suborders)
        if (suborder->kind() == "discard_object_7") ++result.drops;
      ++result.defeats;
      // Has to come before the slot is refilled, because the serial is read from the fallen foe
      // still held there.
      system.units.erase(foes[slot]->serial);
      foes[slot] = Foe(system, static_cast<std::int32_t>(slot));
    }
    for (const auto& [serial, unit] : system.units) result.hp.push_back(unit->get_raw_hp());
    result.experience = velkor::data::player_progress().experience;
    result.money = velkor::data::get_signed(3);
    result.dp = unit::get_player_raw_dp();
    // The bound is inclusive and tied to the last enumerator named here; a stream added after it
    // would go unchecked until this loop is extended.
    for (int stream = 0; stream <= static_cast<int>(rule_stream_t::target_side_1); ++stream)
      result.streams.push_back(StreamWord(static_cast<rule_stream_t>(stream)));
    const velkor::Xorshift::xorshift_t<64> chance =
        velkor::data::chance_generator(velkor::data::dungeon_state());
    // The cast keeps the low 32 bits of the state, to fit the list's element type.
    result.streams.push_back(static_cast<std::uint32_t>(chance.state()));
    return result;
  }

  // Both guards are members, so they are built before SetUp replaces the hook and destroyed after
  // TearDown.
  rules_test::RuleHooksGuard guard_;
  rules_test::SettlementSettingsGuard settings_;
};

TEST_F(FightDeterminismTest, AFightFromFixedSeedsEndsTheSameTwice) {
  const FightResult first = Fight(0x2468aceu);
  // With three slots, a fourth defeat means some slot lost two foes, so at least one replacement
  // foe was fought and settled too.
  EXPECT_GT(first.defeats, 3u) << "the fight settles defeats";
  EXPECT_EQ(first.drops, first.defeats) << "each defeated foe drops its herb";
  EXPECT_GT(first.experience, 0);
  EXPECT_EQ(first.money, static_cast<std::int32_t>(7 * first.defeats));
  EndBattle();
  Reload();
  // Kept settings are reached through a global accessor, so they are put back to defaults to give
  // the second fight the same start as the first.
  logic::kept_settings() = {};
  const FightResult second = Fight(0x2468aceu);
  EXPECT_EQ(first, second);

  EndBattle();
  Reload();
  const FightResult other = Fight(0x1357bdfu);
  // Only the streams are compared, since two different fights could still end with equal totals.
  EXPECT_NE(first.streams, other.streams) << "another seed is another fight";
}

}  // namespace
