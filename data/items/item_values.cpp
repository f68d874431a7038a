/*
 * Works out what an item contributes to four status values. accumulate_values does the summing for
 * types 6 to 9, and the other functions choose where its sums go: all into the item's own status
 * slot, or apart for a summary. It only adds, so callers must clear their sums first if they want
 * the item alone.
 */
#include "data/items/item_values.h"

#include "data/items/item_passives.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {

// INT32_MIN stands for "no value", which keeps a real value of 0 distinguishable.
int32_t ordinary_value(const item_t& item) {
  const int32_t type = item.item_type();
  if (item.info != nullptr && is_ordinary_type(type) && item.info->value_switch != 0) return item.info->value;
  return INT32_MIN;
}

// The output pointers may refer to the same number, as add_to_status makes them do, so each is
// changed only by adding.
void accumulate_values(const item_t& item, double* base, double* status, double* bonus, double* level_sum,
                       const double* scales, const passive_table_t* passives) {
  if (item.info == nullptr) return;
  const int32_t type = item.info->kind;
  if (type < 6 || type > 9) return;
  if (type != 9) *base += item.info->base[0];
  float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const uint16_t codes = item.info->modifier_codes();
  for (int k = 0; k < 4; ++k) {
    // Each modifier has a four-bit code: 0x8 switches it on, 0x4 applies the scale, and the low
    // two bits pick the status. Code 0xD adds the value times scales[1] to status 1.
    const unsigned code = (codes >> (4 * k)) & 0xF;
    if (!(code & 0x8)) continue;
    const unsigned index = code & 0x3;
    float value = item.info->modifier_value(k);
    if (code & 0x4) value *= static_cast<float>(scales[index]);
    sums[index] += value;
  }
  for (int i = 0; i < 4; ++i) status[i] += sums[i];
  if (item.is_equipment() && (type == 7 || type == 8)) {
    auto add_bonus = [&](const info::passiveinf_t& record) {
      *bonus += type == 7 ? record.addend : record.scale;
      return false;
    };
    if (passives != nullptr) {
      any_entry(66, *passives, add_bonus);
    } else {
      for_each_item_passive(item, 0, true, 66, [&](const info::passiveinf_t& record, uint32_t count) {
        for (uint32_t n = 0; n < count; ++n) add_bonus(record);
      });
    }
    if (item.level != 0) *level_sum += item.level;
  }
}

namespace {

// The status slot that an item's values land in; -1 for none.
int status_slot(const item_t& item) {
  switch (item.item_type()) {
    case 7:
      return (item.info->stack_limit & 0x10) ? 3 : 1;
    case 6:
      return 1;
    case 8:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

void add_to_status(const item_t& item, double* status, const double* scales, const passive_table_t* passives) {
  const int slot = status_slot(item);
  double scratch = 0.0;
  // Types without a slot send these sums to scratch, while their modifiers still reach status.
  double* target = slot >= 0 ? &status[slot] : &scratch;
  accumulate_values(item, target, status, target, target, scales, passives);
}

void add_to_cleared_status(const item_t& item, double* status, const double* scales) {
  for (int i = 0; i < 4; ++i) status[i] = 0.0;
  add_to_status(item, status, scales, nullptr);
}

void value_summary(const item_t& item, const double* scales, double* summary) {
  for (int i = 0; i < 4; ++i) summary[i] = 0.0;
  const int32_t type = item.item_type();
  // Only these types have a slot, so status_slot cannot return -1 as an index below.
  if (type != 6 && type != 7 && type != 8) return;
  double status[4] = {0.0, 0.0, 0.0, 0.0};
  double base = 0.0;
  double bonus = 0.0;
  double level_sum = 0.0;
  accumulate_values(item, &base, status, &bonus, &level_sum, scales, nullptr);
  summary[0] = level_sum;
  summary[1] = bonus;
  summary[2] = status[status_slot(item)];
  summary[3] = base;
}

}  // namespace velkor::data
