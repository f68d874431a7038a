#pragma once
// Traps and exits underfoot: what a floor object's record makes it do when the player enters
// its cell, and the way off the floor through an exit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velkor::battle {

class system_t;

// Where a floor object's record keeps what it does. The mode word is the one the floor's exit
// search reads; the action and effect words lie in the part of the record that only items use.
inline constexpr std::size_t kLowerModeOffset = 0x14;
inline constexpr std::size_t kLowerActionOffset = 0x18;
inline constexpr std::size_t kLowerEffectOffset = 0x1C;
inline constexpr std::size_t kLowerFlagsOffset = 0x47;

// Floor-object flag bits.
inline constexpr std::uint8_t kLowerReveal = 0x01;
inline constexpr std::uint8_t kLowerRemove = 0x02;
inline constexpr std::uint8_t kLowerSlow = 0x04;
inline constexpr std::uint8_t kLowerInert = 0x08;

// Set when a battle result has been reported to the scenario; an exit clears it as it writes
// the result.
bool& result_reported();

// Adds every live companion's total of passive kind 13 (occurrence count times the record's
// value, each product in single precision) to `sum`.
void add_companion_passive_total(system_t& system, double& sum);

namespace unit {
class unit_t;
}

// Occurrence count times the record's value over the unit's kind-13 passives, each product in
// single precision, summed in double.
double kind_13_passive_total(const unit::unit_t& unit);

}  // namespace velkor::battle
