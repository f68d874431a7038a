#pragma once
// The turn-end HP gains and losses of a unit from its passives, its conditions, a hugging
// unit's skill and the stop objects under it: gathered by source, capped, cancelled, scaled or
// reversed by the passive rules, then reported group by group into the unit's HP change record
// with the group's log line. The HP itself is set later, once, by the record's application.
#include <array>
#include <cstdint>
#include <string>

#include "battle/act/order.h"
#include "battle/logic/upkeep/hp_change.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// Parts of `upkeep_hp`: the passives and conditions, the stop objects under the unit.
inline constexpr std::uint32_t kHpUpkeepPassives = 0x01;
inline constexpr std::uint32_t kHpUpkeepFloorObjects = 0x02;

// With `skip` (time stands for the unit) nothing happens.
void upkeep_hp(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner, hp_change_t& record,
               std::uint32_t flags, bool skip);

// A gain above 0 counts at least 1; `message` 0 reports it without a line.
void report_hp_gain(hp_change_t& record, unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner,
                    std::int32_t message, double amount);
// A loss below 0 counts at least 1 and names the cause when none is named yet.
void report_hp_loss(unit::unit_t& unit, act::orders_t& orders, hp_change_t& record, unit::unit_t* partner,
                    std::int32_t message, std::int32_t cause_kind, const std::array<std::int32_t, 2>& payload,
                    double amount);

// Trailing white space of a code-page-932 text removed, double-byte characters kept whole; the
// full-width space counts as white space.
void trim_trailing_space(std::string& text);

}  // namespace velkor::battle::logic
