/*
 * Reads the parameters of one raw passive record by byte offset and turns them into answers for a
 * walk over a unit's passives. Integer parameters come through passive_value, real ones through
 * passive_real. A test returns true to stop the walk at the first match; an accumulator returns
 * false so that the remaining records are added too. Results go into variables the caller owns and
 * must set before the walk.
 */
#include "battle/logic/passives/passive_visitors.h"

#include <algorithm>
#include <cstring>

#include "battle/logic/context/condition_flags.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/passives/usability_checks.h"

namespace velkor::battle::logic {

std::int32_t seal_word(const info::passiveinf_t& record) { return passive_value(record, 1); }

float passive_real(const info::passiveinf_t& record, int number) {
  float value;
  // Copied bytewise because the record is addressed by offset; number 1 reads offset 32.
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + 28 + 4 * number, sizeof value);
  return value;
}

bool seal_forbids_items(const info::passiveinf_t& record) { return (seal_word(record) & 0x100) != 0; }

bool seal_forbids_moving(const info::passiveinf_t& record) { return (seal_word(record) & 0x2) != 0; }

bool or_seal_word(const info::passiveinf_t& record, std::int32_t& mask) {
  mask |= seal_word(record);
  return false;
}

bool clear_sealed_bits(const info::passiveinf_t& record, std::uint16_t& mask, std::uint16_t keep) {
  // With mask and keep both 0x0F38, a seal of 0x0108 leaves 0x0E30.
  mask = static_cast<std::uint16_t>(mask & ~(seal_word(record) & keep));
  return false;
}

bool refuses_recovery(const info::passiveinf_t& record, const info::skillinf_t& skill, bool same_side,
                      bool& refused) {
  // When the skill is allowed, `refused` is left untouched, so earlier answers survive.
  if (seal_allows(skill, passive_value(record, same_side ? 1 : 2))) return false;
  refused = true;
  return true;
}

bool collect_sealed_ids(const info::passiveinf_t& record, const info::skillinf_t& skill,
                        std::set<std::int32_t>& ids) {
  const std::int32_t seal = seal_word(record);
  const bool allowed = seal_allows(skill, seal);
  if (!allowed || ((seal & 0x10) != 0 && (skill.flags_81 & 0x10) != 0)) ids.insert(passive_value(record, 2));
  return false;
}

bool add_condition_resistance(const info::passiveinf_t& record, const info::conditioninf_t& condition,
                              std::int32_t side, double& resistance) {
  const std::int32_t id = passive_value(record, 1);
  const bool generic = id == condition_flags::kWildcard && condition_flags::generic(condition);
  if (id != condition.id && !generic) return false;
  const double value = passive_real(record, side + 1);
  resistance += value;
  // Only one record's own value ends the walk: two records of 0.5 sum to 1.0 without stopping it.
  return value >= 1.0;
}

bool add_evasion(const info::passiveinf_t& record, std::uint8_t attack_flags, double& sum) {
  double x = 0.0;
  // x stands first in std::max so that a NaN parameter compares false and leaves x as it was.
  if ((attack_flags & 0x01) != 0) x = std::max(x, static_cast<double>(passive_real(record, 1)));
  if ((attack_flags & 0x02) != 0) x = std::max(x, static_cast<double>(passive_real(record, 2)));
  sum += x;
  return false;
}

}  // namespace velkor::battle::logic
