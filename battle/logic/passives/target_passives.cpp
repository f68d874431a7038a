/*
 * Decodes the integer parameters of passive records and applies them to a skill's range, area,
 * floor objects or user zone. The first parameter usually names the skill, and a record of another
 * skill leaves the outputs alone. The range, area and zone visitors stop at the first record that
 * serves, so record order decides between several.
 */
#include "battle/logic/passives/target_passives.h"

#include <cstring>

#include "data/items/item_prices.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

std::int32_t passive_value(const info::passiveinf_t& record, int number) {
  std::int32_t value;
  // Number 1 reads offset 16, number 4 offset 28; the number is not range-checked.
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + 12 + 4 * number, sizeof value);
  return value;
}

bool visit_range_substitute(const info::passiveinf_t& record, std::int32_t skill_id, range_key_t& key) {
  if (passive_value(record, 1) != skill_id) return false;
  key.id = passive_value(record, 2);
  key.all_cells = passive_value(record, 3) != 0;
  return true;
}

bool visit_area_substitute(const info::passiveinf_t& record, std::int32_t skill_id, std::int32_t& area_id,
                           std::int32_t& area_selection) {
  if (passive_value(record, 1) != skill_id) return false;
  area_id = passive_value(record, 2);
  // The flag is inverted: a third value of 0 selects 1, any other selects 0.
  area_selection = passive_value(record, 3) == 0 ? 1 : 0;
  return true;
}

bool visit_object_id(const info::passiveinf_t& record, std::int32_t skill_id,
                     const std::function<void(std::int32_t)>& named) {
  if (passive_value(record, 1) == skill_id && passive_value(record, 3) == 1) named(passive_value(record, 2));
  return false;
}

bool visit_user_zone(const info::passiveinf_t& record, const std::int32_t worn[3], std::int32_t direction,
                     offset_list_t& zone) {
  const std::int32_t conditions[3] = {passive_value(record, 1), passive_value(record, 2),
                                      passive_value(record, 3)};
  if (!test_signed_conditions3(worn, conditions)) return false;
  // The zone is overwritten before the emptiness test, so a matching record without offsets clears
  // it and the walk goes on to the next.
  zone = direction_offsets_of(passive_value(record, 4), 0, direction);
  return !zone.empty();
}

}  // namespace velkor::battle::logic
