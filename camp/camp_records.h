#pragma once
// Small look-ups and tests the camp and its neighbours share: record predicates, the item copy
// and key, and the keyboard's newly pressed keys.
#include <cstdint>
#include <utility>

namespace velkor::info {
struct unitinf_t;
}
namespace velkor::data {
struct item_t;
}
struct InputSnapshot;

namespace velkor::camp {

// A signed byte field where 127 means unset: the byte when set, else the default raised to 1.
int32_t value_or_default(int8_t byte, int32_t fallback);

// Items of kind 6, 10 or 11.
bool is_listed_kind(const info::unitinf_t& record);
// Kinds 6 to 10 of category 0x21000061, 0x21000060 and 0x21000063.
bool is_unit_61(const info::unitinf_t& record);
bool is_unit_60(const info::unitinf_t& record);
bool is_unit_63(const info::unitinf_t& record);

// Copies id, record and flags, then the equipment's wearer, level and abilities, or an ordinary
// item's stack and decay; the other fields of `to` stay.
void copy_item(data::item_t& to, const data::item_t& from);
// (id, the level for equipment, else 0).
std::pair<int32_t, int32_t> item_key(const data::item_t& item);

// Down now and up in the previous poll; false for codes 128 and above.
bool key_newly_pressed(const InputSnapshot& input, uint32_t code);

}  // namespace velkor::camp
