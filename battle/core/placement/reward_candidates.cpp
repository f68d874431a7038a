/*
 * Gathers the items a reward may consist of, without placing any of them. Each drop record is
 * rolled at the floor's level, resolved to its item record and sorted into one of eight slots by
 * kind, and a copy goes to the end of that slot's candidates. The caller owns the request and runs
 * the pass repeatedly, closing slots between passes, so the candidates add up from one pass to the
 * next.
 */
#include "battle/core/placement/reward_candidates.h"

#include <unordered_set>

#include "battle/core/system.h"
#include "battle_records/drop_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

namespace {

// The reward slot of an item record, -1 when it has none.
std::int32_t slot_of(const info::unitinf_t& record, const reward_request_t& request) {
  switch (record.kind) {
    case 7:
      // The first matching class wins. Null entries are skipped but keep their index, so the
      // classes after them still land in their own slots.
      for (std::size_t i = 0; i < request.equipment_classes.size() && i < 8; ++i)
        if (request.equipment_classes[i] != nullptr &&
            unit::info_int(request.equipment_classes[i], 20) == unit::info_int(&record, 24))
          return static_cast<std::int32_t>(i);
      return -1;
    case 8:
      return 3;
    case 9:
      return 4;
    case 10:
      switch (static_cast<std::uint32_t>(record.id)) {
        case 0x21000060u:
          return 5;
        case 0x21000061u:
          return 6;
        case 0x21000062u:
          return 7;
        default:
          return -1;
      }
    default:
      return -1;
  }
}

}  // namespace

void offer_reward_candidate(system_t& system, const info::droppedinf_t& record, std::int32_t level,
                            reward_request_t& request) {
  // The top byte of the id, taken unsigned so that a negative id does not shift in sign bits.
  // 0x06300001 gives 6 and passes.
  const auto kind = static_cast<std::uint32_t>(record.id) >> 24;
  if (kind != 2 && kind != 3 && kind != 4 && kind != 6) return;
  // The chance is tested before the item and its slot are looked at, so a closed slot does not
  // spare the generator this test.
  if (!system.rng_item.test_probability(info::rate_by_level(record, level))) return;
  const info::unitinf_t* item = info::find_unitinf(record.id);
  if (item == nullptr) return;
  if (request.exclude_marked && (unit::info_byte(item, 68) & 0x02) != 0) return;
  if ((unit::info_byte(item, 71) & 0x80) != 0) return;
  const std::int32_t slot = slot_of(*item, request);
  // Slots are closed only between passes, so one pass may overfill a slot: a target of 1 can end
  // with three candidates.
  if (slot < 0 || !request.slots[static_cast<std::size_t>(slot)].open) return;
  data::item_t candidate;
  candidate.init(item, 0);
  request.slots[static_cast<std::size_t>(slot)].candidates.push_back(candidate);
}

void collect_reward_candidates(system_t& system, std::int32_t key, reward_request_t& request) {
  const info::floorinf_t* floor = system.get_item_floor_record();
  const std::int32_t level = floor != nullptr           ? floor->level
                             : system.floor_state ? static_cast<std::int32_t>(system.floor_state->floor_level)
                                                  : 0;
  // An id offered from the difficulty's records is remembered even when its chance failed, so the
  // mode's records give it no second try. Records refused by the mode are not remembered.
  std::unordered_set<std::int32_t> offered;
  for (const info::droppedinf_t& record : info::difficulty_drop_records(key)) {
    if (!info::mode_accepts(record)) continue;
    offer_reward_candidate(system, record, level, request);
    offered.insert(record.id);
  }
  for (const info::droppedinf_t& record : info::mode_drop_records())
    if (!offered.contains(record.id)) offer_reward_candidate(system, record, level, request);
}

}  // namespace velkor::battle
