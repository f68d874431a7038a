/*
 * Shared helpers behind the battle's item operations: they fetch bag records, read item state,
 * push item messages to the log and hand a use to the top node. They keep no state of their own
 * and work on the bag, system or node they reach or are given.
 */
#include "battle/io/io_support.h"

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/main/log_batch.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"

namespace velkor::battle::io_support {

data::item_t* bag_record(std::int32_t index) {
  std::vector<data::item_t>& records = data::bag().records();
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  // Points into the bag's own vector, so erasing records or growing the bag can invalidate it;
  // callers copy the record when they need it later.
  return &records[static_cast<std::size_t>(index)];
}

bool is_unidentified(const data::item_t& item) {
  // Having both bits set counts as identified. With neither bit the kind decides, and an item
  // without info counts as unidentified.
  const std::uint32_t state = item.flags & (data::item_t::kUnidentified | data::item_t::kIdentified);
  if (state == data::item_t::kUnidentified) return true;
  if (state != 0) return false;
  return item.info == nullptr || (item.info->flags1 & info::unitinf_t::kIdentifiedByDefault) == 0;
}

bool is_worn_cursed(const data::item_t& item) { return item.is_worn_cursed(); }

std::uint8_t info_flags(const data::item_t& item, std::size_t offset) {
  return item.info != nullptr ? unit::info_byte(item.info, offset) : 0;
}

bool dash_flag(const unit::unit_t&) { return false; }

std::shared_ptr<void> push_item_message(system_t& system, std::int32_t id, const data::item_t* first,
                                        const data::item_t* second) {
  log_batch_t batch(system);
  const std::int32_t count = get_bt_text_count(2, id);
  for (std::int32_t i = 0; i < count; ++i) {
    bt_message_t message = get_bt_message(id, i);
    // The labels are filled in call order, so the first item must take its place in the text
    // before the second.
    if (first != nullptr) data::format_item_label(message, *first);
    if (second != nullptr) data::format_item_label(message, *second);
    basic_string_t<char> line = to_narrow_text(message);
    if (!line.empty()) batch.lines.push_back({std::move(line), false});
  }
  return batch.play_after({}, {});
}

void refresh_hp_gauge(system_t& system, unit::unit_t& player) {
  if (!system.view) return;
  system.view->show_pc_hp(system.view->second_driver(), player.get_hp(), player.get_max_hp(), false);
}

void run_use(main_t& main, const std::shared_ptr<unit::unit_t>& player, logic::use_context_t& use) {
  main.run_use(player, use);
}

}  // namespace velkor::battle::io_support
