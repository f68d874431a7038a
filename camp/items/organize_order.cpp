/*
 * Sorts an item list by a chain of rules, each consulted only when the earlier ones tie.
 * organize_item_list merges stacks and sorts the records with organizes_before, which reads the
 * sign of organize_compare.
 */
#include "camp/items/organize_order.h"

#include <algorithm>
#include <vector>

#include "data/items/item_list.h"
#include "data/items/item_values.h"
#include "vlib/math/rounding.h"

namespace velkor::camp {
namespace {

constexpr int32_t kNotWorn = 0x7ffffffd;
constexpr int32_t kOtherWearerOffset = 0x7fff;
constexpr int32_t kNoInfo = 0x7fffffff;

// -1 when a goes first, 1 when b does, 0 when the rule cannot tell them apart.
int compare(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int64_t wearer_key(const data::item_t& item, int32_t race) {
  // Smaller keys go first: for race 3, an item worn by 3 gets 3, one worn by 5 gets 32772, and
  // unworn items follow with 2147483645.
  if (!item.is_equipment() || item.wearer == 0) return kNotWorn;
  if (item.wearer == race) return item.wearer;
  return static_cast<int64_t>(item.wearer) + kOtherWearerOffset;
}

int32_t added_abilities(const data::item_t& item) {
  int32_t count = 0;
  for (int slot = 0; slot < item.slot_count(); ++slot)
    if (item.abilities[slot] > 0) ++count;
  if (item.has_mark()) ++count;
  return count;
}

int32_t strength(const data::item_t& item, const organize_context_t& context) {
  double status[4];
  // The context's status feeds the four values, so the same item can rank differently under
  // another context.
  data::add_to_cleared_status(item, status, context.status.data());
  const double sum = status[0] + status[1] + status[2] + status[3];
  return static_cast<int32_t>(round_half_even(sum));
}

int32_t type_of(const data::item_t& item) { return item.info != nullptr ? item.info->kind : kNoInfo; }

int organize_compare(const data::item_t& a, const data::item_t& b, const organize_context_t& context) {
  if (int c = compare(wearer_key(a, context.race), wearer_key(b, context.race))) return c;
  const bool known_a = a.is_identified();
  const bool known_b = b.is_identified();
  if (!(known_a && known_b)) {
    const bool other_categories = a.info != nullptr && b.info != nullptr && a.info->family_id != b.info->family_id;
    // With an unidentified item in the pair, the rules below apply only across families. Otherwise
    // the identified one goes first and two unidentified ones tie.
    if (!other_categories) return known_a == known_b ? 0 : known_a ? -1 : 1;
  }
  if (int c = compare(a.info != nullptr ? a.info->value : kNoInfo, b.info != nullptr ? b.info->value : kNoInfo))
    return c;
  if (int c = compare(type_of(a), type_of(b))) return c;
  // Type 7 implies that info is set, so it can be read here.
  if (type_of(a) == 7 && type_of(b) == 7)
    if (int c = compare(static_cast<uint32_t>(a.info->stack_limit), static_cast<uint32_t>(b.info->stack_limit)))
      return c;
  if (a.is_equipment() && b.is_equipment())
    if (int c = compare(added_abilities(b), added_abilities(a))) return c;
  if (known_a && known_b) {
    if ((a.is_equipment() && b.is_equipment()) || (type_of(a) == 6 && type_of(b) == 6)) {
      if (int c = compare(strength(a, context), strength(b, context))) return c;
    } else if (a.is_equipment() != b.is_equipment()) {
      return a.is_equipment() ? 1 : -1;
    }
  }
  // Larger stacks go first.
  if (!a.is_equipment() && !b.is_equipment()) return compare(b.stack_count, a.stack_count);
  return 0;
}

}  // namespace

bool organizes_before(const data::item_t& a, const data::item_t& b, const organize_context_t& context) {
  return organize_compare(a, b, context) < 0;
}

void organize_item_list(data::item_list_t& list, const organize_context_t& context) {
  // Merging comes first because it changes the stack counts being compared. The stable sort then
  // leaves tied records in their existing order.
  list.merge_stacks();
  std::vector<data::item_t>& records = list.modify();
  std::stable_sort(records.begin(), records.end(), [&context](const data::item_t& a, const data::item_t& b) {
    return organizes_before(a, b, context);
  });
}

}  // namespace velkor::camp
