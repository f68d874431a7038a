/*
 * Offers a companion's build-up and carries it out. The list rows show the peak level and the
 * price of the next one; choosing a row opens buildup_menu_t, whose build loads costs before
 * add_rows turns them into rows. A row's payload type steers describe and decide: an integer is a
 * number of levels, true closes, and an empty payload belongs to a message. A valid count goes to
 * build_up, which snapshots the companion, applies the change, shows the money again, plays the
 * effect, reports the difference and closes.
 */
#include "camp/menu/buildup_menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/items/itemlike_menu.h"
#include "camp/panel/money_viewer.h"
#include "camp/panel/panel_format.h"
#include "camp/report/valet_growth_report.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr int32_t kBuildUpListCaption = 52;
constexpr int32_t kBuildUpListSecondCaption = 143;
constexpr int kBuildUpMenuKind = 20;
constexpr int kMessageRowFlags = 2;
constexpr int32_t kBuildUpClose = 41;

money_viewer_t* camp_money_viewer(system_t* system) {
  return system != nullptr ? system->money_viewer().get() : nullptr;
}

}  // namespace

string_t buildup_menu_t::data_t::count_text() const {
  const data::valet_record_t* record = race != 0 ? data::peek_valet(race) : nullptr;
  return record != nullptr ? valet_number_text(record->peak_level()) : string_t();
}

// The limit changes just the colour; is_enabled stays true, so the row can still be chosen and its
// menu can say why nothing is offered.
uint32_t buildup_menu_t::data_t::text_colour(bool enabled) const {
  return enabled_colour(enabled && data::get_valet_peak_level(race) < data::get_valet_level_limit());
}

void buildup_menu_t::data_t::append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const {
  base_valets_menu_t::data_t::append_balloon(held, viewer);
  if (data::peek_valet(race) == nullptr) return;
  const int32_t build_level = data::get_valet_peak_level(race);
  // The range spans one level at most. With a limit of 100, level 99 asks for 99 to 100 and level
  // 100 for 100 to 100; the size test below covers a result without a next price.
  const std::vector<int32_t> next =
      data::buildup_costs(build_level, std::min(data::get_valet_level_limit(), build_level + 1), false);
  money_viewer_t* money = camp_money_viewer(system);
  if (next.size() >= 2 && money != nullptr) held.push_back(money->change(-next[1]));
}

int32_t buildup_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                       const inputter::state_t& state, bool) const {
  const data_t& row = *this;
  return open_valet_row_menu(menu, item, state, [&menu, &row](menu_point_t point) {
    return make_buildup_menu(menu, row, point);
  });
}

// The flag is registered during construction, so it is already in place when fill makes the rows.
buildup_menu_t::plugin_t::plugin_t(system_t* system)
    : base_valets_menu_t::plugin_t(system, kBuildUpListCaption, kBuildUpListSecondCaption),
      describe_stored_(std::make_shared<bool>(true)) {
  open_buildup_flags().push_back(describe_stored_);
}

std::unique_ptr<itemlike_data_t> buildup_menu_t::plugin_t::make_row(itemlike_menu_t&, int32_t race) {
  return std::make_unique<data_t>(system, race);
}

buildup_menu_t::buildup_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                               const data_t& row, menu_point_t position)
    : menu_node_t(std::move(self), system, parent_path), row_(row), position_(position) {
  // append_valet_sheet adds at most one handle, so the front entry is the whole result;
  // unit_entry_ holds it while the menu lives.
  held_handles_t entry;
  append_valet_sheet(entry, system, row_.race, data_t::kMode);
  if (!entry.empty()) unit_entry_ = std::move(entry.front());
}

void buildup_menu_t::build() {
  // Has to precede open_menu_at, because the add_rows callback reads costs.
  costs = data::get_buildup_cost(race(), true);
  const bool offers = costs.size() >= 2;
  // Without an offer the menu drops the row's point for a default one, since it then shows a
  // single message.
  open_menu_at(kBuildUpMenuKind, offers ? position_ : menu_point_t{}, offers ? -1 : 1, -1.0f, 0,
               [this](widget::menu::menu_t& menu, cursor_memory_t&) { add_rows(menu); });
}

void buildup_menu_t::add_rows(widget::menu::menu_t& menu) {
  if (costs.size() >= 2) {
    const string_t& format = get_bt_text(0, kLevelsFormat);
    // Costs of {0, 500, 1200} give the rows 2, 1 and then close; entry 0 never becomes a row.
    for (int32_t n = static_cast<int32_t>(costs.size()) - 1; n >= 1; --n)
      menu.add_row(0, format_panel_text(format, "i", n).c_str(), any::CAny(int64_t{n}), 0xffffffffu, 0);
    menu.add_row(0, get_bt_text(0, kBuildUpClose).c_str(), any::CAny(true), 0xffffffffu, 0);
    return;
  }
  // Asks again without the money limit: if there is still no price the companion is at the level
  // limit, otherwise the money is short.
  const bool at_limit = data::get_buildup_cost(race(), false).size() < 2;
  menu.add_row(0, get_bt_text(0, at_limit ? kAtLimit : kMoneyShort).c_str(), any::CAny(), 0xffffffffu,
               kMessageRowFlags);
}

void buildup_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  if (payload == nullptr) return;
  money_viewer_t* money = camp_money_viewer(system);
  if (payload->type() == any::CAny::bool_type) {
    if (money != nullptr) held.push_back(money->change(0));
    if (payload->bool_value() && system != nullptr && system->balloon_viewer())
      held.push_back(describe_text_id(*system->balloon_viewer(), kBuildUpClose));
    return;
  }
  if (payload->type() != any::CAny::int_type) return;
  const int64_t n = payload->int_value();
  if (n < 1 || n >= static_cast<int64_t>(costs.size()) || money == nullptr) return;
  held.push_back(money->change(-costs[static_cast<size_t>(n)]));
  // system needs no null test here, because the money viewer found above came from it.
  if (system->balloon_viewer() && system->io() != nullptr) {
    if (std::shared_ptr<void> sheet = describe_valet_level_step(*system->balloon_viewer(), *system->io(), system,
                                                                race(), static_cast<int32_t>(n), row_.mode))
      held.push_back(std::move(sheet));
  }
}

void buildup_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool) {
  if (payload.type() == any::CAny::bool_type) {
    if (!payload.bool_value()) return;
    play_sound("se002");
    apply_result(result_close, state);
    return;
  }
  // A message row carries an empty payload, so n becomes 0 and choosing it closes the menu without
  // a sound from here.
  const int64_t n = payload.type() == any::CAny::int_type ? payload.int_value() : 0;
  if (n < 1) {
    apply_result(result_close, state);
    return;
  }
  if (n >= static_cast<int64_t>(costs.size())) {
    play_sound("se003");
    return;
  }
  build_up(static_cast<int32_t>(n), state);
}

void buildup_menu_t::build_up(int32_t levels, const inputter::state_t& state) {
  // A build-up leaves the level the companion stands at; the report compares the levels its
  // stored experience gives, as the sheets of this list show them.
  valet_snapshot_t snapshot;
  snapshot.race = race();
  {
    const data::best_exp_scope_t stored(race(), false);
    snapshot.capture(race());
  }
  // The snapshot has to be taken before this call, which changes the record. A refusal leaves the
  // menu open.
  if (!data::build_up_valet(race(), levels).done) {
    play_sound("se003");
    return;
  }
  // Holds the node until the method returns, so closing the menu at the end cannot destroy it
  // while its members are still in use.
  std::shared_ptr<node_t> keep = weak_this.lock();
  // Shown again from the game data; writing the money into a viewer of another currency would
  // overwrite that currency.
  if (money_viewer_t* money = camp_money_viewer(system)) money->show();
  if (system != nullptr) play(*system);
  held_handles_t entries;
  append_valet_sheet(entries, system, race(), data_t::kMode);
  // The fresh sheet moves into the snapshot, which carries it along to the report.
  for (std::shared_ptr<void>& entry : entries) snapshot.keep_alive.push_back(std::move(entry));
  {
    const data::best_exp_scope_t stored(race(), false);
    report_valet_changes(snapshot, system, notice_options_t{}, kGrowthReportPlacement);
  }
  apply_result(result_close, state);
}

std::shared_ptr<menu_node_t> make_buildup_menu(menu_node_t& parent, const buildup_menu_t::data_t& row,
                                               menu_point_t row_point) {
  // With y at 100 and a cell height of 24.5 the sum is 124.5, which nearbyint turns into 124 in
  // the default rounding mode, ties going to even. An unset y stays unset.
  menu_point_t position = row_point;
  if (position.y != menu_point_t::kUnset && parent.menu()) {
    // One row lower than the chosen one.
    position.y = static_cast<int32_t>(std::nearbyint(static_cast<float>(position.y) + parent.menu()->grid->cell_size[1]));
  }
  auto made = pre_shared::make<buildup_menu_t>(parent.system, parent.path, row, position);
  made->build();
  return made->attached ? made : nullptr;
}

}  // namespace velkor::camp
