/*
 * Turns the scenario's numbers into a list of unit records. Each entry is sorted by its top byte
 * into a group, a custom count or a single id, and ids without a record are dropped. The custom
 * count is then capped, and the records are made unique and put in display order.
 */
#include "camp/facility/shop_goods.h"

#include <algorithm>

#include "vlib/log.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {

namespace {

constexpr size_t kSpecLimit = 1024;

template <class Group>
void add_group(int32_t key, std::vector<const info::unitinf_t*>& records) {
  for (const Group& group : equal_range_by_key<Group>(key))
    for (int32_t id : group.unit_ids)
      if (id != 0)
        if (const info::unitinf_t* record = info::find_unitinf(id)) records.push_back(record);
}

// A custom count beyond what one stack holds would overflow the bag's counts.
void cap_custom_count(goods_t& goods) {
  // A missing record or a limit of zero or less falls back to the default.
  const uint32_t limit = goods.custom_record && goods.custom_record->stack_limit > 0
                             ? static_cast<uint32_t>(goods.custom_record->stack_limit)
                             : kDefaultCustomLimit;
  if (goods.custom_count <= limit) return;
  LogPrintf("camp:read_goods: error. custom goods count(%u) above its limit(%u); cut", goods.custom_count, limit);
  goods.custom_count = limit;
}

}  // namespace

goods_t read_goods(int32_t mode, const std::vector<int32_t>& entries) {
  goods_t goods;
  size_t count = entries.size();
  if (count > kSpecLimit) {
    LogPrintf("camp:read_goods: error. goods list of %zu entries; the first %zu are read", count, kSpecLimit);
    count = kSpecLimit;
  }
  bool custom_seen = false;
  for (size_t at = 0; at < count; ++at) {
    const int32_t value = entries[at];
    const uint32_t kind = static_cast<uint32_t>(value) >> 24;
    if (kind == 0) {
      if (mode == 0)
        add_group<info::shopinf_t>(value, goods.records);
      else if (mode == 1 || mode == 2)
        add_group<info::exchangeinf_t>(value, goods.records);
    } else if (kind == 0xff && mode == 0) {
      // Unsigned negation recovers n: -5 is 0xfffffffb, whose top byte is 0xff, and gives 5.
      const uint32_t wanted = 0u - static_cast<uint32_t>(value);
      if (!custom_seen) {
        custom_seen = true;
        if (const info::unitinf_t* record = info::find_unitinf(kCustomGoodsId)) {
          // records holds a raw pointer into this copy, so custom_record must live as long as the
          // list is used.
          goods.custom_record = std::make_shared<info::unitinf_t>(*record);
          goods.records.push_back(goods.custom_record.get());
        }
      }
      // Repeated custom entries don't add up; the largest count wins.
      goods.custom_count = std::max(goods.custom_count, wanted);
    } else if (const info::unitinf_t* record = info::find_unitinf(value)) {
      goods.records.push_back(record);
    }
  }
  cap_custom_count(goods);
  // Sorting by address brings duplicates together for unique(); the stable sort after it sets the
  // display order, leaving equal order values in address order.
  std::sort(goods.records.begin(), goods.records.end());
  goods.records.erase(std::unique(goods.records.begin(), goods.records.end()), goods.records.end());
  std::stable_sort(goods.records.begin(), goods.records.end(),
                   [](const info::unitinf_t* a, const info::unitinf_t* b) { return a->order < b->order; });
  return goods;
}

}  // namespace velkor::camp
