/*
 * Splits an item list into pages of menu rows and lets the player turn pages and sort the list.
 * fill passes the records to fill_page, which recounts the pages, pulls the current page back into
 * range and hands on a row per record. A page turn only changes current_page and then calls
 * refresh_owner, and the new rows appear once fill runs again. organize sorts the whole list, not
 * just the page shown.
 */
#include "camp/items/packed_itemlike_plugin.h"

#include <algorithm>

#include "battle_records/bt_text.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/organize_order.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "widget/list_menu.h"

namespace velkor::camp {

// Rounds up: 10 records give (10 + 9) / 10 = 1 page and 11 give 2. An empty list would give 0,
// which the clamp lifts to 1.
int32_t page_count_for(uint64_t record_count) {
  const uint64_t pages = (record_count + (paged_item_plugin_t::kPerPage - 1)) / paged_item_plugin_t::kPerPage;
  return static_cast<int32_t>(std::clamp<uint64_t>(pages, 1, INT32_MAX));
}

int32_t clamp_page(int64_t page, int32_t page_count) {
  return static_cast<int32_t>(std::clamp<int64_t>(page, 0, std::max<int64_t>(page_count, 1) - 1));
}

// Moves by one page whatever the size of step. With three pages and current_page 2, a positive
// step goes to 0, or stays on 2 when clamp is set. The result tells that step was not zero, not
// that the page changed.
bool paged_item_plugin_t::turn(int8_t step, bool clamp) {
  if (step == 0) return false;
  const int64_t last = static_cast<int64_t>(std::max<uint32_t>(page_total, 1)) - 1;
  int64_t page = current_page;
  if (step < 0) {
    if (page > 0)
      --page;
    else if (!clamp)
      page = last;
  } else if (page + 1 > last) {
    page = clamp ? last : 0;
  } else {
    ++page;
  }
  const bool changed = page != current_page;
  current_page = static_cast<int32_t>(page);
  // Called after current_page is stored, since the rebuild reads it, and only on a real change, so
  // turning a single page rebuilds nothing.
  if (changed && refresh_owner) refresh_owner();
  return true;
}

packed_itemlike_plugin_t::packed_itemlike_plugin_t(system_t* system, data::item_list_t* list)
    : itemlike_plugin_t(system), list(list) {}

int packed_itemlike_plugin_t::visible_rows() {
  if (!paged) return 15;
  return kPerPage + (organize_shown ? 1 : 0) + (in_battle() ? 0 : 1);
}

string_t packed_itemlike_plugin_t::title_right() {
  if (!paged) return string_t();
  const int32_t text = page_total <= 1 ? 191 : 192;
  return data::format_data_numbers(get_bt_text(0, text), paged_item_plugin_t::current_page + 1,
                                   static_cast<int32_t>(page_total));
}

void packed_itemlike_plugin_t::fill(widget::menu::menu_t& widget, itemlike_menu_t&) {
  if (list == nullptr) return;
  fill_page(list->records(), [&widget](std::unique_ptr<itemlike_data_t> row) {
    if (row) add_item_row(widget, std::move(row));
  });
}

void packed_itemlike_plugin_t::fill_page(const std::vector<data::item_t>& records,
                                         const std::function<void(std::unique_ptr<itemlike_data_t>)>& add) {
  size_t first = 0;
  size_t end = records.size();
  if (!paged) {
    page_total = 1;
  } else {
    page_total = static_cast<uint32_t>(page_count_for(records.size()));
    // The list may have shrunk since the last fill, so the page is clamped before it becomes an
    // offset. With 25 records, page index 2 covers positions 20 to 24.
    paged_item_plugin_t::current_page = clamp_page(paged_item_plugin_t::current_page, static_cast<int32_t>(page_total));
    first = static_cast<size_t>(paged_item_plugin_t::current_page) * kPerPage;
    end = std::min(records.size(), first + kPerPage);
  }
  // The row is given its position in the whole list, not its place on the page.
  for (size_t at = first; at < end; ++at) add(make_data(records[at], static_cast<int32_t>(at)));
}

int32_t packed_itemlike_plugin_t::resolve_row(itemlike_menu_t& menu, bool to_last, int32_t wanted) {
  widget::menu::menu_t* list = menu.menu().get();
  if (list == nullptr) return wanted;
  if (!to_last && wanted < 0) return -1;
  constexpr int kNeverChosen = 0x08;
  int32_t last_data = -1;
  int32_t organize_at = -1;
  // The scan moves the grid's own edit line, so the caller's value is kept here and put back
  // before the result is returned.
  const int saved = list->grid->edit_line;
  list->grid->SetEditLine(0);
  const int count = list->grid->GetCurrentLineSize();
  int32_t answer = -2;
  for (int32_t line = 0; line < count && answer == -2; ++line) {
    const menu2::CMenu2Item* item = list->grid->LineItem(static_cast<size_t>(line));
    if (item == nullptr || (item->flags & kNeverChosen) != 0) continue;
    const any::CAny* payload = list->row_payload(*item);
    if (payload == nullptr) continue;
    if (boxed<row_payload_t>(*payload) != nullptr) {
      last_data = line;
      if (!to_last && line == wanted) answer = wanted;
    } else if (!to_last && line == wanted && payload->type() == any::CAny::int_type &&
               payload->int_value() == itemlike_menu_t::kOrganize) {
      organize_at = line;
    }
  }
  list->grid->SetEditLine(saved);
  if (answer != -2) return answer;
  if (to_last) return last_data;
  return organize_at >= 0 ? organize_at : last_data;
}

bool packed_itemlike_plugin_t::rebuild_on_switch(itemlike_menu_t& menu) {
  if (organize_setting() != 3 || !menu.menu()) return false;
  return !focus_stack.empty() && focus_stack.back().lock().get() == &menu;
}

bool packed_itemlike_plugin_t::turn_page(int8_t step, bool clamp) { return turn(step, clamp); }

std::vector<data::item_t>* packed_itemlike_plugin_t::items() {
  return list != nullptr ? &list->modify() : nullptr;
}

void packed_itemlike_plugin_t::organize(int32_t) {
  if (list == nullptr) return;
  organize_context_t context;
  if (system != nullptr && system->io() != nullptr) {
    context.race = system->io()->get_player_race();
    context.status = system->io()->get_player_base_status();
  }
  organize_item_list(*list, context);
}

string_t packed_itemlike_plugin_t::count_title(int32_t text) {
  string_t title;
  const size_t count = list != nullptr ? list->records().size() : 0;
  const int32_t capacity = list != nullptr ? list->limit() : 0;
  title.format("%s %u/%u", get_bt_text(0, text).c_str(), static_cast<unsigned>(count), static_cast<unsigned>(capacity));
  return title;
}

}  // namespace velkor::camp
