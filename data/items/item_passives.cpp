/*
 * Collects the passive records an item brings, from its own id and from the mark and abilities
 * added to it. Each becomes a source id whose records are looked up, with a count of how often it
 * applies. build_passives gathers them into a table, while for_each_item_passive walks the same
 * sources in the same order without one, so a change to the rules of one must be made in the
 * other. Setting as_worn treats equipment as worn whoever its wearer is.
 */
#include "data/items/item_passives.h"

#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int32_t kMarkSource = 0x24010001;

// The passive source of an ability, before the item type's high bits; -1 for none.
int32_t ability_source(int32_t ability) {
  switch (ability) {
    case 1: return 0x24010002;
    case 3: return 0x24000001;
    case 4: return 0x24000002;
    case 5: return 0x24000003;
    case 6: return 0x24000004;
    case 7: return 0x24000006;
    case 8: return 0x24000005;
    case 9: return 0x24000008;
    default: return -1;
  }
}

}  // namespace

// Items flagged kCarried need no wearer and count once per piece, at least once. Other equipment
// brings all its records when the race wears it or as_worn is set; worn by another race, a sharing
// item brings just those with flag 0x02.
void item_passives(const item_t& item, passive_table_t& table, int32_t race, bool as_worn) {
  if (item.info == nullptr) return;
  if (item.info->flags1 & info::unitinf_t::kCarried) {
    const int32_t count = item.count();
    insert_passives_of(item.id, table, static_cast<uint32_t>(count > 1 ? count : 1));
    return;
  }
  if (!item.is_equipment()) return;
  if (!as_worn && item.wearer != race) {
    if (item.wearer == 0 || !(item.info->flags1 & info::unitinf_t::kSharesPassives)) return;
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(item.id))
      if (record.flags & 0x02)
        table.append(passive_kind(record.kind), {passive_t{record.owner_id, record.selector, &record}, 1u});
    return;
  }
  insert_passives_of(item.id, table, 1);
}

namespace {

// The passive sources a worn weapon or armour adds, its mark's and then its abilities', each with
// how often it counts (0 for an ability in no slot).
template <typename Offer>
void each_ability_source(const item_t& item, int32_t race, bool as_worn, Offer offer) {
  if (item.info == nullptr || !item.is_equipment()) return;
  if (!as_worn && item.wearer != race) return;
  const int32_t type = item.info->kind;
  if (type != 7 && type != 8) return;
  // The type's bit is merged into the source: ability 3 becomes 0x24800001 on type 7 and
  // 0x24400001 on type 8.
  const int32_t high = type == 7 ? 0x800000 : 0x400000;
  if (item.has_mark()) offer(high | kMarkSource, 1u);
  const int slots = item.slot_count();
  for (int32_t ability = 1; ability <= 9; ++ability) {
    const int32_t source = ability_source(ability);
    if (source < 0) continue;
    uint32_t n = 0;
    // An ability in both slots is offered once, with a count of 2.
    for (int slot = 0; slot < slots; ++slot) n += item.abilities[slot] == ability ? 1 : 0;
    offer(high | source, n);
  }
}

}  // namespace

void ability_passives(const item_t& item, passive_table_t& table, int32_t race, bool as_worn) {
  each_ability_source(item, race, as_worn, [&table](int32_t source, uint32_t n) {
    if (n != 0) insert_passives_of(source, table, n);
  });
}

passive_table_t build_passives(const item_t& item, int32_t race, bool as_worn) {
  passive_table_t table;
  item_passives(item, table, race, as_worn);
  ability_passives(item, table, race, as_worn);
  return table;
}

void for_each_item_passive(const item_t& item, int32_t race, bool as_worn, int32_t kind, passive_visit_t visit,
                           void* context) {
  // Zero counts are dropped here because each_ability_source also offers abilities that are in no
  // slot.
  auto offer_records_of = [&](int32_t id, uint32_t count, bool shared_only) {
    if (count == 0) return;
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(id))
      if (record.kind == kind && (!shared_only || (record.flags & 0x02))) visit(context, record, count);
  };
  if (item.info == nullptr) return;
  // The same sources in the same order as item_passives, then ability_passives.
  if (item.info->flags1 & info::unitinf_t::kCarried) {
    const int32_t count = item.count();
    offer_records_of(item.id, static_cast<uint32_t>(count > 1 ? count : 1), false);
  } else if (item.is_equipment()) {
    if (!as_worn && item.wearer != race) {
      if (item.wearer != 0 && (item.info->flags1 & info::unitinf_t::kSharesPassives)) offer_records_of(item.id, 1, true);
    } else {
      offer_records_of(item.id, 1, false);
    }
  }
  each_ability_source(item, race, as_worn, [&](int32_t source, uint32_t n) { offer_records_of(source, n, false); });
}

passive_counts_t item_kind_counts(const item_t& item, int32_t kind, int32_t race, bool as_worn) {
  return sum_passive_counts(kind, build_passives(item, race, as_worn));
}

// As as_worn is true, the race of 0 plays no part and an unworn item is judged like a worn one.
// add_ability and make_equipment refuse the mark when this holds.
bool has_passive_0x24000014(const item_t& item) {
  return has_passive_value(3, 0x24000014, build_passives(item, 0, true));
}

}  // namespace velkor::data
