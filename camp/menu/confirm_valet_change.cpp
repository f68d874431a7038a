/*
 * Asks a yes or no question through the dialog links and acts on the answer in a callback. A yes
 * records the companion, runs the action, then reports the difference; a no runs nothing and only
 * restores the menu.
 */
#include "camp/menu/confirm_valet_change.h"

#include <memory>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/items/valets_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/menu_node.h"
#include "camp/panel/panel_format.h"
#include "camp/panel/valet_panels.h"
#include "camp/report/valet_growth_report.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "menu2/callback_menu_links.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSheetRule = 2;
constexpr int32_t kAllYoukonKinds = 4;

void on_yes(menu_node_t& node, int32_t race, const std::function<void()>& action, bool close_after) {
  valet_snapshot_t snapshot;
  snapshot.race = race;
  // Captured before the action, so the report can set the old values against the new.
  snapshot.capture(race);
  if (action) action();
  held_handles_t sheets;
  append_valet_sheet(sheets, node.system, race, kSheetRule);
  // The sheets are built after the action and travel with the snapshot, which holds them for as
  // long as it lives.
  for (std::shared_ptr<void>& sheet : sheets) snapshot.keep_alive.push_back(std::move(sheet));
  if (std::shared_ptr<CBalloon> bonuses = show_youkon_panel(race, kAllYoukonKinds, nullptr, 0))
    snapshot.keep_alive.push_back(std::move(bonuses));
  notice_options_t options;
  if (!close_after) {
    std::weak_ptr<node_t> weak = node.weak_from_this();
    options.on_close = [weak] {
      if (std::shared_ptr<node_t> alive = weak.lock()) alive->refresh();
    };
  }
  // Holds the node across the report and the close, so it outlives both calls.
  std::shared_ptr<node_t> keep = node.weak_from_this().lock();
  report_valet_changes(snapshot, node.system, std::move(options), kGrowthReportPlacement);
  if (close_after) node.close();
}

void on_no(menu_node_t& node, bool close_after) {
  if (!close_after) {
    node.refresh();
  } else if (menu2::CursorAutoMove() && node.menu() && node.menu()->grid) {
    node.menu()->grid->hover_request = 1;
  }
}

}  // namespace

bool confirm_valet_change(menu_node_t& node, int32_t race, int32_t question_id, std::function<void()> action,
                          bool close_after) {
  const std::string text = format_panel_text(get_bt_text(0, question_id), "s", get_bt_text(1, race).c_str()).c_str();
  std::weak_ptr<node_t> weak = node.weak_from_this();
  // The callback holds the node weakly. If the menu is gone when the answer comes, the answer is
  // dropped and the action does not run.
  auto answered = [weak, race, action = std::move(action), close_after](bool yes) {
    auto alive = std::dynamic_pointer_cast<menu_node_t>(weak.lock());
    if (!alive) return;
    if (yes) {
      on_yes(*alive, race, action, close_after);
    } else {
      on_no(*alive, close_after);
    }
  };
  const menu_dialog_links_t& dialogs = menu_dialog_links();
  // A link that is not set counts as a question that could not be asked, the same as a query that
  // returns false.
  const bool asked = dialogs.query && dialogs.query(text.c_str(), "", std::move(answered));
  play_sound(asked ? "se001" : "se003");
  return asked;
}

}  // namespace velkor::camp
