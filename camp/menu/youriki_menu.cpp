/*
 * Lists companions with their youriki and runs the menu in which one of them gains or resets
 * ranks. build has youriki_rank_rows work out state, cost and step for the ranks up to the limit,
 * and these results travel as the rows' payloads: describe previews a change from them, and decide
 * acts on the stored state without comparing youriki or money again. The rows therefore describe
 * the moment of build, and the menu closes after a successful raise or once the notice of a
 * finished reset is answered. Refusals leave it open.
 */
#include "camp/menu/youriki_menu.h"

#include <algorithm>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/panel/panel_format.h"
#include "camp/panel/valet_panels.h"
#include "camp/report/valet_growth_report.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "data/sections/game_variables.h"
#include "scene/node/pre_shared.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kYourikiListCaption = 59;
constexpr int32_t kYourikiListSecondCaption = 158;
// The three row formats, picked by rank state in add_rows; each takes the skill's name as its one
// string argument.
constexpr int32_t kOpenFormat = 184;
constexpr int32_t kReachedFormat = 185;
constexpr int32_t kOtherFormat = 186;
constexpr int32_t kResetQuestion = 181;
constexpr int32_t kResetDone = 182;
constexpr int32_t kReachedNotice = 159;
constexpr int32_t kYourikiNotice = 160;
constexpr int32_t kMoneyNotice = 110;
constexpr uint32_t kRankMenuNameColour = 0xff00ffffu;
constexpr uint32_t kRankLimitColour = 0xffffff00u;
// An entry with this value in from is not a range: its to field then holds the youriki rank that
// teaches the skill.
constexpr int16_t kYourikiRankSkillMark = 32767;
constexpr uint32_t kYourikiMoneyVariable = 3;

dynamic_youkon_viewer_t* youkon_viewer(system_t* system) {
  return system != nullptr ? dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer().get()) : nullptr;
}

// Whether the race has youriki at all: a unit record without the one-expedition mark.
bool youriki_active(int32_t race) {
  const info::unitinf_t* unit = race != 0 ? info::find_unitinf(race) : nullptr;
  // Tests bit 2 of the second byte of flags2, that is 0x400 of the whole value. Race 0 or a race
  // without a unit record counts as having no youriki.
  return unit != nullptr && ((unit->flags2 >> 8) & 0x04) == 0;
}

// The skill the race learns at the rank, 0 for none.
int32_t rank_skill(int32_t race, int32_t rank) {
  const info::masterinf_t* master = info::find_masterinf(race);
  if (master == nullptr) return 0;
  // The first match wins. An entry with skill 120, from 32767 and to 3 makes rank 3 return 120,
  // while the same entry with another from value is passed over.
  for (const info::masterinf_t::entry_t& entry : master->entries)
    if (entry.skill_id != 0 && entry.from == kYourikiRankSkillMark && entry.to == rank) return entry.skill_id;
  return 0;
}

// Race 0 gets a default outcome instead of a lookup, so callers can use the result without testing
// the race themselves.
data::youriki_rank_outcome_t rank_test(int32_t race, int32_t from, int32_t to) {
  return race != 0 ? data::youriki_rank_outcome(race, from, to) : data::youriki_rank_outcome_t{};
}

std::string name_text(int32_t text_id, int32_t race) {
  return format_panel_text(get_bt_text(0, text_id), "s", get_bt_text(1, race).c_str()).c_str();
}

void add_skill_panel(held_handles_t& held, int32_t race, int32_t step) {
  if (std::shared_ptr<CBalloon> panel = show_valet_skill_panel(race, step)) held.push_back(std::move(panel));
}

}  // namespace

std::vector<youriki_menu_t::skill_t> youriki_rank_rows(int32_t race) {
  std::vector<youriki_menu_t::skill_t> rows;
  const bool companion = data::peek_valet(race) != nullptr;
  const bool active = youriki_active(race);
  const int32_t limit = data::get_valet_youriki_rank_limit(race);
  const int32_t current = data::get_valet_youriki_rank(race);
  const int32_t youriki = data::get_valet_youriki(race);
  const int32_t money = data::get_signed(kYourikiMoneyVariable);
  // Ranks count from 1, so a limit below 1 gives no rank rows and the menu is left with its reset
  // and close rows.
  for (int32_t rank = 1; rank <= limit; ++rank) {
    const data::youriki_rank_outcome_t test = rank_test(race, current, rank);
    youriki_menu_t::skill_t row;
    if (current < test.target_rank) {
      // The order of the tests decides which refusal the player gets: when both youriki and money
      // fall short, the row reports youriki. A requirement or price of 0 or less is not tested.
      // With 300 required and 250 owned the row is rank_youriki_low whatever the money.
      if (test.required_youriki > 0 && test.required_youriki > youriki) {
        row.state = youriki_menu_t::rank_youriki_low;
      } else if (test.price > 0 && test.price > money) {
        row.state = youriki_menu_t::rank_money_low;
      } else {
        // The race is tested last, so rank_inactive appears only where youriki and money would
        // have sufficed.
        row.state = active ? youriki_menu_t::rank_open : youriki_menu_t::rank_inactive;
      }
    } else {
      row.state = youriki_menu_t::rank_reached;
    }
    // A change that costs nothing from the current rank, as with a reached one, shows the price
    // counted from rank 0 instead.
    row.price = test.price < 1 ? rank_test(race, 0, rank).price : test.price;
    // Without a valet record for the race the skill stays 0, and the null skill pointer goes with
    // it.
    row.skill_id = companion ? rank_skill(race, rank) : 0;
    row.skill = row.skill_id != 0 ? info::find_skillinf(row.skill_id) : nullptr;
    row.target = test.target_rank;
    // Relative to the rank at this moment: from rank 2 a target of 4 is a step of 2. raise passes
    // this step on, not the target, so it is right only while the rank stays the same.
    row.step = test.target_rank - current;
    row.required = test.required_youriki;
    rows.push_back(row);
  }
  return rows;
}

string_t youriki_menu_t::data_t::count_text() const { return valet_number_text(data::get_valet_youriki(race)); }

uint32_t youriki_menu_t::data_t::text_colour(bool enabled) const {
  if (!enabled) return enabled_colour(false);
  const int32_t rank = data::get_valet_youriki_rank(race);
  // The limit is tested before the rank itself, so a companion whose limit is 0 is shown in the
  // limit colour even at rank 0.
  if (rank >= data::get_valet_youriki_rank_limit(race)) return kRankLimitColour;
  if (rank > 0) return enabled_colour(true);
  return enabled_colour(data::get_valet_youriki(race) >= data::youriki_step_threshold(1));
}

void youriki_menu_t::data_t::append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const {
  base_valets_menu_t::data_t::append_balloon(held, viewer);
  if (dynamic_youkon_viewer_t* money = youkon_viewer(system)) {
    const int32_t rank = data::get_valet_youriki_rank(race);
    // Previews the price of the next rank only, whatever higher ranks are affordable. It is
    // negated because the panel takes a change in money and a raise is a payment.
    held.push_back(money->change(-rank_test(race, rank, rank + 1).price));
  }
  add_skill_panel(held, race, 0);
}

int32_t youriki_menu_t::data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item,
                                       const inputter::state_t& state, bool) const {
  const data_t& row = *this;
  return open_valet_row_menu(menu, item, state, [&menu, &row](menu_point_t) { return make_youriki_menu(menu, row); });
}

youriki_menu_t::plugin_t::plugin_t(system_t* system)
    : base_valets_menu_t::plugin_t(system, kYourikiListCaption, kYourikiListSecondCaption) {}

std::unique_ptr<itemlike_data_t> youriki_menu_t::plugin_t::make_row(itemlike_menu_t&, int32_t race) {
  return std::make_unique<data_t>(system, race);
}

youriki_menu_t::youriki_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                               const data_t& row)
    : menu_node_t(std::move(self), system, parent_path), row_(row) {
  held_handles_t entry;
  // The sheet's entries go into a local list, of which only the first is kept with the menu; the
  // rest are released when the constructor ends. The list may be empty, hence the test before
  // front().
  append_valet_sheet(entry, system, row_.race, data_t::kMode);
  if (!entry.empty()) unit_entry_ = std::move(entry.front());
}

void youriki_menu_t::build() {
  // The rank and the rows must be set before the menu opens, because add_rows reads both: the rows
  // for their text and state, the rank for whether a reset is offered.
  current_rank = data::get_valet_youriki_rank(race());
  ranks = youriki_rank_rows(race());
  open_default_menu([this](widget::menu::menu_t& menu, cursor_memory_t&) { add_rows(menu); });
}

void youriki_menu_t::add_rows(widget::menu::menu_t& menu) {
  const string_t formats[3] = {get_bt_text(0, kOpenFormat), get_bt_text(0, kReachedFormat),
                               get_bt_text(0, kOtherFormat)};
  menu.add_text_item(get_bt_text(1, race()).c_str(), kRankMenuNameColour);
  int32_t last_open = -1;
  int32_t row = 0;
  for (const skill_t& rank : ranks) {
    const string_t& format = formats[rank.state == rank_open ? 0 : rank.state == rank_reached ? 1 : 2];
    const string_t text = format_panel_text(format, "s", get_bt_text(1, rank.skill_id).c_str());
    menu.add_row(0, text.c_str(), any::CAny::box(rank), enabled_colour(rank.state == rank_open), 0);
    // Overwritten by every later open row, so it ends on the highest open rank. If ranks 3 and 4
    // are open, their rows are 2 and 3 and the cursor starts on 3.
    if (rank.state == rank_open) last_open = row;
    ++row;
  }
  const bool resettable = current_rank > 0;
  // At rank 0 the row carries kNoReset instead of kReset, and decide passes that same number on as
  // the text id of the refusal notice.
  menu.add_row(0, get_bt_text(0, kReset).c_str(), any::CAny(resettable ? kReset : kNoReset),
               enabled_colour(resettable), 0);
  menu.add_row(0, get_bt_text(0, kClose).c_str(), any::CAny(kClose), 0xffffffffu, 0);
  // After the loop row equals the number of ranks, which is the reset row's index, so row + 1 is
  // the close row. With five ranks, reset is 5 and close is 6. The name heading is not counted.
  menu.pending_cursor = last_open >= 0 ? last_open : row + 1;
}

void youriki_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  if (payload == nullptr) return;
  if (const skill_t* rank = boxed<skill_t>(*payload)) {
    // A reached rank has a target at or below the current one; the maximum turns it into a change
    // from the current rank to itself. At rank 3, the row for rank 1 previews 3 to 3, not a drop.
    describe_change(held, current_rank, std::max(current_rank, rank->target));
    return;
  }
  if (payload->type() == any::CAny::int_type && payload->int_value() == kReset) {
    describe_change(held, current_rank, 0);
    return;
  }
  // The close row and the unavailable reset land here: nothing would change, so the money preview
  // is 0 and the skill panel shows the present state.
  if (dynamic_youkon_viewer_t* money = youkon_viewer(system)) held.push_back(money->change(0));
  add_skill_panel(held, race(), 0);
}

void youriki_menu_t::describe_change(held_list_t& held, int32_t from, int32_t to) {
  append_valet_sheet(held, system, race(), row_.mode);
  const data::youriki_rank_outcome_t test = rank_test(race(), from, to);
  if (system != nullptr && system->balloon_viewer() && system->io() != nullptr) {
    // The sheet's step is measured from the live rank, while the skill panel below uses to - from.
    // Both agree as long as from is the current rank; a reset from rank 3 gives the panel -3.
    const int32_t step = test.target_rank - data::get_valet_youriki_rank(race());
    if (std::shared_ptr<void> sheet = describe_valet_youriki_rank(*system->balloon_viewer(), *system->io(), system,
                                                                  race(), step, row_.mode))
      held.push_back(std::move(sheet));
  }
  if (dynamic_youkon_viewer_t* money = youkon_viewer(system)) held.push_back(money->change(-test.price));
  add_skill_panel(held, race(), to - from);
}

void youriki_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool) {
  if (const skill_t* rank = boxed<skill_t>(payload)) {
    switch (rank->state) {
      case rank_open:
        raise(*rank, state);
        return;
      case rank_reached:
        refuse_with_notice(kReachedNotice);
        return;
      case rank_youriki_low:
        refuse_with_notice(kYourikiNotice);
        return;
      case rank_money_low:
        refuse_with_notice(kMoneyNotice);
        return;
      // rank_inactive ends here with the sound alone, as it has no notice text.
      default:
        play_sound("se003");
        return;
    }
  }
  const int64_t id = payload.type() == any::CAny::int_type ? payload.int_value() : 0;
  if (id == kClose) {
    play_sound("se002");
    apply_result(result_none, state);
    close();
  } else if (id == kReset) {
    std::weak_ptr<node_t> weak = weak_this;
    const menu_dialog_links_t& dialogs = menu_dialog_links();
    // The query hook is tested before it is called, since it may not be set. A missing or failed
    // query gives the refusal sound, and the rank is untouched until the answer reaches
    // reset_rank.
    const bool asked = dialogs.query && dialogs.query(name_text(kResetQuestion, race()).c_str(), "", [weak](bool yes) {
      if (auto alive = std::dynamic_pointer_cast<youriki_menu_t>(weak.lock())) alive->reset_rank(yes);
    });
    play_sound(asked ? "se001" : "se003");
  } else if (id == kNoReset) {
    refuse_with_notice(kNoReset);
  } else {
    play_sound("se003");
  }
}

void youriki_menu_t::raise(const skill_t& rank, const inputter::state_t& state) {
  valet_snapshot_t snapshot;
  snapshot.race = race();
  // Must run before the raise: the report needs the values from before it to have something to
  // compare with.
  snapshot.capture(race());
  if (!data::raise_valet_youriki_rank(race(), rank.step).done) {
    play_sound("se003");
    return;
  }
  // Holds a strong reference to the end of the function, so the menu is not destroyed under its
  // own feet by close() or by the calls before it.
  std::shared_ptr<node_t> keep = weak_this.lock();
  if (system != nullptr) {
    if (system->money_viewer()) system->money_viewer()->show();
    play(*system);
  }
  held_handles_t entries;
  append_valet_sheet(entries, system, race(), data_t::kMode);
  add_skill_panel(entries, race(), 0);
  // The sheet and skill panel are moved into the snapshot, so they live as long as the report
  // keeps it instead of ending with this local list.
  for (std::shared_ptr<void>& entry : entries) snapshot.keep_alive.push_back(std::move(entry));
  report_valet_changes(snapshot, system, notice_options_t{}, kGrowthReportPlacement);
  apply_result(result_none, state);
  close();
}

void youriki_menu_t::refuse_with_notice(int32_t text_id) {
  std::weak_ptr<node_t> weak = weak_this;
  open_notice(get_bt_text(0, text_id).c_str(), [weak] {
    if (std::shared_ptr<node_t> alive = weak.lock()) alive->reannounce_cursor();
  }, 0.0);
  play_sound("se003");
}

void youriki_menu_t::reset_rank(bool yes) {
  if (yes) data::set_valet_youriki_rank(race(), 0);
  // The rank is read back after the write. A no, or a rank that did not reach 0, returns to the
  // menu with no sound and no notice.
  if (!yes || data::get_valet_youriki_rank(race()) != 0) {
    reannounce_cursor();
    return;
  }
  reannounce_cursor();
  play_sound("ef098");
  std::weak_ptr<node_t> weak = weak_this;
  // The menu stays until this notice is answered and then closes, taking with it the rows worked
  // out for the old rank. The pointer is weak because the menu may be gone by then.
  open_notice(name_text(kResetDone, race()), [weak] {
    auto alive = std::dynamic_pointer_cast<menu_node_t>(weak.lock());
    if (!alive) return;
    alive->reannounce_cursor();
    alive->close();
  }, 0.0);
}

std::shared_ptr<menu_node_t> make_youriki_menu(menu_node_t& parent, const youriki_menu_t::data_t& row) {
  auto made = pre_shared::make<youriki_menu_t>(parent.system, parent.path, row);
  made->build();
  // A menu that failed to attach is dropped here, and the null tells the caller that nothing
  // opened.
  return made->attached ? made : nullptr;
}

}  // namespace velkor::camp
