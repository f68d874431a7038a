// The floor table's post-load step: the configured floor weight is capped and its excess
// shared among the record's other weights.
#include "battle_records/bt_config.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::info {

namespace {

constexpr int32_t kWeightIndexId = 97;  // 1..16 selects a weight; anything else: no cap
constexpr int32_t kFirstCapId = 98;
constexpr int32_t kSecondCapId = 99;
constexpr int kWeightCount = 16;

}  // namespace

void floorinf_t::modify_t::operator()(floorinf_t* first, floorinf_t* last) const {
  const int32_t selected = get_config_int(kWeightIndexId, 0);
  if (selected < 1 || selected > kWeightCount) return;
  const int index = selected - 1;
  const double first_cap = get_config_real(kFirstCapId, 1.0);
  const double second_cap = get_config_real(kSecondCapId, 1.0);
  for (floorinf_t* record = first; record != last; ++record) {
    if ((record->flags & 0x03) == 0) continue;
    const double cap = (record->flags & 0x02) ? second_cap : first_cap;
    const double weight = record->weights[index];
    if (!(weight > cap)) continue;
    int positive = 0;
    for (int at = 0; at < kWeightCount; ++at)
      if (record->weights[at] > 0.0f) ++positive;
    if (positive - 1 <= 0) continue;
    const double excess = (weight - cap) / (positive - 1);
    record->weights[index] = static_cast<float>(cap);
    for (int at = 0; at < kWeightCount; ++at)
      if (at != index && record->weights[at] > 0.0f)
        record->weights[at] = static_cast<float>(record->weights[at] + excess);
  }
}

}  // namespace velkor::info
