/*
 * Small stateless helpers for item records and keyboard snapshots. The predicates and item_key
 * only read their arguments, while copy_item writes the target according to the kind of the
 * source.
 */
#include "camp/camp_records.h"

#include "data/items/item_record.h"
#include "device/input/input_snapshot.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::camp {
namespace {

constexpr int8_t kUnset = 127;
constexpr uint8_t kDownBit = 0x80;

bool is_unit_of(const info::unitinf_t& record, int32_t category) {
  return record.kind >= 6 && record.kind <= 10 && record.family_id == category;
}

}  // namespace

int32_t value_or_default(int8_t byte, int32_t fallback) {
  // A set byte is returned as it is, even 0 or -3. Only the fallback is raised: 127 with fallback
  // 0 gives 1, and with 7 gives 7.
  if (byte != kUnset) return byte;
  return fallback < 1 ? 1 : fallback;
}

bool is_listed_kind(const info::unitinf_t& record) {
  return record.kind == 6 || record.kind == 10 || record.kind == 11;
}

bool is_unit_61(const info::unitinf_t& record) { return is_unit_of(record, 0x21000061); }
bool is_unit_60(const info::unitinf_t& record) { return is_unit_of(record, 0x21000060); }
bool is_unit_63(const info::unitinf_t& record) { return is_unit_of(record, 0x21000063); }

void copy_item(data::item_t& to, const data::item_t& from) {
  to.id = from.id;
  to.info = from.info;
  to.flags = from.flags;
  // The source decides the branch, so a target that held the other kind keeps its old values in
  // the fields not written.
  if (from.is_equipment()) {
    to.wearer = from.wearer;
    to.level = from.level;
    to.abilities[0] = from.abilities[0];
    to.abilities[1] = from.abilities[1];
  } else {
    to.stack_count = from.stack_count;
    to.decay = from.decay;
  }
}

std::pair<int32_t, int32_t> item_key(const data::item_t& item) {
  // Ordinary items with the same id share a key whatever their stack or decay.
  return {item.id, item.is_equipment() ? item.level : 0};
}

bool key_newly_pressed(const InputSnapshot& input, uint32_t code) {
  // Rejects the code before it is used as an index into the key arrays.
  if (code >= 128) return false;
  // A key held across both polls gives false, so one press counts once.
  return (input.keys[code] & kDownBit) != 0 && (input.previous_keys[code] & kDownBit) == 0;
}

}  // namespace velkor::camp
