#include "camp/menu/refine_menu.h"

#include <algorithm>
#include <string>

#include "battle_records/bt_text.h"
#include "camp/callbacks/trade_callbacks.h"
#include "camp/describe/describe_item.h"
#include "camp/describe/describe_text.h"
#include "camp/facility/refinery.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/row_menus.h"
#include "camp/panel/money_viewer.h"
#include "camp/panel/status_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "data/party/valet_buildup.h"
#include "scene/node/pre_shared.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

constexpr int kRefineMenuKind = 20;
constexpr int kRefineRows = 10;
constexpr int32_t kRefinableKind = 7;
constexpr int32_t kRefineCloseText = 41;
// The race record's second flag byte (the byte after the weapon categories): bit 6 moves the
// refinery's mark on the status panel from stat row 1 to row 3.
constexpr uint32_t kThirdStatRowMark = 0x40u << 8;
constexpr int32_t kMarkedRow = 1;
constexpr int32_t kOtherMarkedRow = 3;

int32_t as_cost(int64_t total) { return static_cast<int32_t>(-std::min<int64_t>(total, INT32_MAX)); }

int64_t money_now(system_t* system) {
  return system != nullptr && system->money_viewer() ? system->money_viewer()->amount() : 0;
}

}  // namespace

refine_options_t refine_options(const std::vector<int32_t>& table, const data::item_t& item, int64_t money, bool all) {
  refine_options_t made;
  const auto n = static_cast<int64_t>(table.size());
  const int64_t level = item.is_equipment() ? item.level : 0;
  if (n == 0 || level + 1 >= n) return made;
  int64_t total = 0;
  int32_t k = 1;
  if (item.is_equipment() && level < 0) {
    const int64_t step = table[0] == 0 && n > 1 ? table[1] : table[0];
    for (int64_t lv = level; lv <= -1; ++lv) {
      total += step;
      if (!all && total > money) {
        made.raisable = true;
        return made;
      }
      made.by_steps[k++] = {static_cast<int32_t>(lv), as_cost(total)};
    }
  }
  for (int64_t lv = std::max<int64_t>(level + 1, 1); lv <= n - 1; ++lv) {
    total += table[static_cast<size_t>(lv)];
    if (!all && total > money) break;
    made.by_steps[k++] = {static_cast<int32_t>(lv), as_cost(total)};
  }
  made.raisable = true;
  return made;
}

refine_menu_t::plugin_t::plugin_t(system_t* system)
    : itemlike_plugin_t(system), packed_itemlike_plugin_t(system, &data::bag()) {
  if (system == nullptr || system->io() == nullptr) return;
  system->io()->refresh_player();
  const info::unitinf_t* race = info::find_unitinf(system->io()->get_player_race());
  if (race == nullptr || !system->status_viewer()) return;
  const bool third = (static_cast<uint32_t>(race->race_mask) & kThirdStatRowMark) != 0;
  status_highlight = system->status_viewer()->add_remarkable(third ? kOtherMarkedRow : kMarkedRow);
}

void refine_menu_t::plugin_t::adjust_position(position_t& position) {
  const menu_point_t centred = centred_list_position(width());
  position = {centred.x, centred.y};
}

std::unique_ptr<itemlike_data_t> refine_menu_t::plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<data_t>(system, item, index);
}

bool refine_menu_t::data_t::refinable() const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  return item().info != nullptr && item().info->kind == kRefinableKind && io != nullptr &&
         io->config_item_op_a(list, index, 1);
}

uint32_t refine_menu_t::data_t::text_colour(bool enabled) const { return enabled_colour(enabled && refinable()); }

void refine_menu_t::data_t::describe_for_cursor(held_handles_t& held) const {
  if (!previews_raise()) {
    describe(held, 3);
    return;
  }
  describe_raised(held, 1);
  if (!system->money_viewer()) return;
  const refine_options_t steps = refine_options(data::buildup_cost_table(), item(), money_now(system), true);
  const auto first = steps.by_steps.find(1);
  if (first != steps.by_steps.end()) held.push_back(system->money_viewer()->change(first->second.cost));
}

bool refine_menu_t::data_t::previews_raise() const {
  return system != nullptr && system->status_viewer() && refinable();
}

void refine_menu_t::data_t::describe_raised(held_handles_t& held, int32_t steps) const {
  data::item_t raised = item();
  raised.level = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(raised.level) + steps, INT32_MIN, INT32_MAX));
  raised.wearer = 0;
  if (auto preview = camp::preview_equipment(*system, raised, true, 0)) held.push_back(std::move(preview));
  if (system->balloon_viewer()) held.push_back(describe_item(*system->balloon_viewer(), *system->io(), item(), steps, 0));
}

int32_t refine_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                      const inputter::state_t& state, bool) const {
  quantity_list_flag() = false;
  const bool opened = open_row_menu(menu, item, state, [this, &menu](const row_place_t& place) {
    auto steps = pre_shared::make<refine_menu_t>(menu.system, menu.path, *this, place.point);
    steps->build();
    return std::static_pointer_cast<menu_node_t>(steps);
  });
  if (!opened) {
    play_sound("se003");
    return -1;
  }
  play_sound(quantity_list_flag() ? "se001" : "se003");
  return 0;
}

void refine_menu_t::build() {
  quantity_list_flag() = false;
  const data::item_t& item = refine_row().item();
  int32_t message = 0;
  options = refine_options_t{};
  if (item.info == nullptr) {
    message = 113;
  } else if (item.info->kind == kRefinableKind) {
    options = refine_options(data::buildup_cost_table(), item, money_now(system), false);
    if (!options.raisable)
      message = 114;
    else if (options.by_steps.empty())
      message = 110;
  } else {
    message = 162;
  }
  if (message != 0) {
    if (options.raisable) options = refine_options(data::buildup_cost_table(), item, money_now(system), true);
    open_menu_at(kRefineMenuKind, menu_point_t{}, 1, -1.0f, 0, [message](widget::menu::menu_t& menu, cursor_memory_t&) {
      menu.add_row(0, std::string(get_bt_text(0, message).c_str()), any::CAny(true), 0xffffffffu, 0);
    });
    return;
  }
  const int32_t last = static_cast<int32_t>(options.by_steps.size());
  open_menu_at(kRefineMenuKind, position, kRefineRows, -1.0f, 0, [last](widget::menu::menu_t& menu, cursor_memory_t& cursor) {
    const string_t& format = get_bt_text(0, 117);
    for (int32_t k = 1; k <= last; ++k)
      menu.add_row(0, data::format_data_text(format, 'd', nullptr, k).c_str(), any::CAny(int64_t{k}), 0xffffffffu, 0);
    menu.add_row(0, std::string(get_bt_text(0, kRefineCloseText).c_str()), any::CAny(true), 0xffffffffu, 0);
    cursor.scroll = 0.0f;
    cursor.row = last - 1;
  });
  quantity_list_flag() = true;
}

int refine_menu_t::filter_input(int input_id, bool, bool) { return quantity_menu_input(input_id); }

void refine_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool) {
  const int64_t k = payload.type() == any::CAny::int_type ? payload.int_value() : 0;
  if (k < 1 || k > INT32_MAX) {
    if (payload.type() == any::CAny::bool_type) play_sound("se002");
    apply_result(result_close, state);
    return;
  }
  money_viewer_t* viewer = system != nullptr ? system->money_viewer().get() : nullptr;
  if (viewer == nullptr || io == nullptr) {
    play_sound("se003");
    return;
  }
  const int32_t index = refine_row().index;
  const std::vector<data::item_t>& bag = data::bag().records();
  const bool still_there = index >= 0 && static_cast<size_t>(index) < bag.size() &&
                           bag[static_cast<size_t>(index)].id == refine_row().item().id;
  const int32_t answer =
      still_there ? io->config_item_op_b(refine_row().list, index, static_cast<int32_t>(k)).first : io_t::refused;
  const auto option = options.by_steps.find(static_cast<int32_t>(k));
  // A refused raise costs nothing.
  if (answer != io_t::refused && option != options.by_steps.end()) {
    const int64_t money = static_cast<int64_t>(viewer->amount()) + option->second.cost;
    viewer->set_amount(static_cast<int32_t>(std::clamp<int64_t>(money, 0, INT32_MAX)));
    viewer->show();
    if (auto* refinery = dynamic_cast<refinery_t*>(facility)) refinery->refined = true;
  }
  if (answer != io_t::refused) {
    play_sound("ef014");
    play_sound("ef228");
  } else {
    play_sound("se003");
  }
  apply_result(answer, state);
}

void refine_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  if (payload == nullptr || system == nullptr) return;
  if (payload->type() == any::CAny::bool_type) {
    if (system->balloon_viewer()) held.push_back(describe_text_id(*system->balloon_viewer(), kRefineCloseText));
    return;
  }
  const int64_t k = payload->type() == any::CAny::int_type ? payload->int_value() : -1;
  const auto option = k >= 1 && k <= INT32_MAX ? options.by_steps.find(static_cast<int32_t>(k)) : options.by_steps.end();
  if (option == options.by_steps.end()) {
    refine_row().describe_for_cursor(held);
    return;
  }
  if (system->money_viewer()) held.push_back(system->money_viewer()->change(option->second.cost));
  if (refine_row().previews_raise())
    refine_row().describe_raised(held, option->first);
  else
    refine_row().describe(held, 1);
}

}  // namespace velkor::camp
