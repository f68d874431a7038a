// The in-place tally of a passive kind counts and orders exactly as the counting map does, also
// past its inline bound.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/logic/passives/passive_source.h"
#include "battle/logic/passives/passive_tally.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

// Reads a unit's kind-20 passives two ways: collect_passives gives the reference pairs of record
// and count, and tally_unit_passives the pairs under test. Both are copied into vectors before
// comparing, so a difference in order fails as surely as a difference in count. Units can be
// placed only after Start, because Place works on the current system.
constexpr std::int32_t kOwner = 0x21000a50;
constexpr std::int32_t kCondition = 0x24000050;

class PassiveTallyTest : public rules_test::RulesTest {};

TEST_F(PassiveTallyTest, CountsAndOrderMatchTheCountingMapInAndBeyondTheInlineBound) {
  std::vector<velkor::info::passiveinf_t> passives;
  for (int i = 0; i < 40; ++i) passives.push_back(game_tables::Passive(kOwner, 20, i, 0.1f * i));
  passives.push_back(game_tables::Passive(kCondition, 20, 99, 1.0f));
  Write<velkor::info::passiveinf_t>("btPassive", passives);
  Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kCondition)});
  Start();
  for (int owners : {1, 2}) {
    SCOPED_TRACE(owners);
    auto unit = Place({1, 1});
    for (int i = 0; i < owners; ++i) unit->AddPassivesOf(kOwner);  // twice: every count doubles
    unit->add_condition(*velkor::info::find_conditioninf(kCondition), 3.0);
    // The pairs hold record addresses, so equality demands the same table entries, not merely
    // equal contents.
    std::vector<std::pair<const velkor::info::passiveinf_t*, std::int32_t>> expected;
    for (const auto& entry : unit->collect_passives(20)) expected.push_back(entry);
    std::vector<std::pair<const velkor::info::passiveinf_t*, std::int32_t>> tallied;
    for (const auto& [record, count] : logic::tally_unit_passives(*unit, 20)) tallied.emplace_back(record, count);
    // 40 records of the owner plus one of the condition; adding the owner twice raises counts but
    // creates no new entries.
    EXPECT_EQ(tallied.size(), 41u);
    EXPECT_EQ(tallied, expected);
    logic::passive_source_t source{nullptr, unit.get()};
    const logic::passive_tally_t from_source = logic::tally_source_passives(source, 20);
    EXPECT_EQ(from_source.end() - from_source.begin(), 41);
  }
}

}  // namespace
