/*
 * Builds the modal history list and ties its closing to the window's life. The constructor fills a
 * menu with a header and one row per entry, then inserts it into the draw and input containers.
 * make_stable_log adds the cancel handler, which needs the finished shared pointer, and hands the
 * window to the core's owner. Cancelling ends the window, and on_suicide then reports the close.
 */
#include "interface/hud/stable_log.h"

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "interface/hud/cockpit.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "widget/list_menu.h"

namespace velkor::Interface {
namespace {

constexpr int kMenuId = static_cast<int>(0x80000005u);
constexpr int kFontSize = 17;
constexpr int kVisibleRows = 20;
constexpr float kWidth = 850.0f;
constexpr int kRowPitchPercent = 140;
constexpr std::int32_t kCloseButtonPayload = 2;
constexpr std::uint32_t kMenuColour = 0xff000000u;
constexpr std::uint32_t kTextColour = 0xffffffffu;

// The header template's first "%d" takes the count and "%%" stands for "%"; the text comes from
// data, so it never reaches printf.
std::string header_text(const char* pattern, std::size_t count) {
  std::string text;
  bool filled = false;
  // With a count of 12, "%d lines, 100%%" becomes "12 lines, 100%". A second "%d" or a lone "%" is
  // copied as it stands.
  for (const char* at = pattern; *at != '\0'; ++at) {
    if (at[0] == '%' && at[1] == '%') {
      text += '%';
      // Steps over the second character of the pair, which the loop's own increment would
      // otherwise read as new text.
      ++at;
    } else if (at[0] == '%' && at[1] == 'd' && !filled) {
      text += std::to_string(count);
      filled = true;
      ++at;
    } else {
      text += *at;
    }
  }
  return text;
}

void play_cue(const char* cue) {
  const auto& effect = scene_links::shell().play_effect;
  if (effect) effect(cue);
}

// Up and down move by one row to the nearest selectable item; decide, cancel, click and right
// click pass; anything else is swallowed.
bool filter_history_input(widget::menu::menu_t::Grid& grid, menu2::Input_ID& id, bool& is_repeat, bool& by_pointer) {
  if (id == menu2::INPUT_UP || id == menu2::INPUT_DOWN) {
    const bool up = id == menu2::INPUT_UP;
    // The id is overwritten before the move, so the caller no longer sees an up or down that has
    // been handled here.
    id = static_cast<menu2::Input_ID>(-1);
    return up ? grid.MoveUp(1, false, true, false) : grid.MoveDown(1, false, true, false);
  }
  // This is a range test, so it depends on the order of the enum: a value inserted between decide
  // and right click would pass as well.
  if (id >= menu2::INPUT_DECIDE && id <= menu2::INPUT_RIGHT_CLICK) return false;
  is_repeat = true;
  by_pointer = true;
  return false;
}

}  // namespace

stable_log_t::stable_log_t(core::core_t& core, std::int32_t initial, std::function<void()> on_closed,
                           const std::vector<log_entry_t>& history)
    : on_closed(std::move(on_closed)) {
  // This default is shared by menus and not passed as an argument, so it is set before the menu is
  // constructed.
  widget::menu::default_outline_colour_setting = kMenuColour;
  menu = std::make_shared<widget::menu::menu_t>(kMenuId, kFontSize, false,
                                                D3DXVECTOR2(std::numeric_limits<float>::quiet_NaN(),
                                                            std::numeric_limits<float>::quiet_NaN()),
                                                kWidth, kVisibleRows, 0, 0);
  menu->set_order(draw_key, 1.0f);
  menu->add_text_item(header_text(get_bt_text(0, 18).c_str(), history.size()), kTextColour);
  for (const log_entry_t& entry : history) menu->add_row(2, entry.text.to_std_string(), any::CAny(), kTextColour, 0);
  menu->line_height_percent = kRowPitchPercent;
  // An initial of 3 gives 0, while 0 or a negative value gives -1.
  menu->pending_cursor = initial > 0 ? 0 : -1;
  menu->grid->decide_without_cell = 1;
  menu->make_close_button(any::CAny(kCloseButtonPayload));
  menu->grid->SetCursorAppearance(nullptr);
  menu->on_input_id = [](const inputter::state_t&, widget::menu::menu_t::Grid& grid, menu2::Input_ID& id,
                         bool& is_repeat, bool& by_pointer) {
    return filter_history_input(grid, id, is_repeat, by_pointer);
  };
  core.draws->insert(std::static_pointer_cast<draw::node_t>(menu));
  core.inputs->insert(std::static_pointer_cast<inputter::node_t>(menu));
}

stable_log_t::~stable_log_t() = default;

void stable_log_t::on_suicide(bool by_owner) {
  // The callback runs only when the window ended itself; removal by the owner stays silent.
  if (!by_owner && on_closed) on_closed();
}

std::shared_ptr<stable_log_t> make_stable_log(core::core_t& core, std::int32_t initial,
                                              std::function<void()> on_closed,
                                              const std::vector<log_entry_t>& history) {
  auto window = std::make_shared<stable_log_t>(core, initial, std::move(on_closed), history);
  // The menu may outlive the window by the rest of the input pass that closed it.
  window->menu->on_cancel = [weak = std::weak_ptr<stable_log_t>(window)](
                                const inputter::state_t&, const widget::menu::menu_t::Item*, const any::CAny*, bool) {
    play_cue("se002");
    // The weak pointer keeps the menu's handler from owning the window that owns the menu, a cycle
    // that would keep both alive.
    if (const std::shared_ptr<stable_log_t> closing = weak.lock()) closing->suicide();
    return true;
  };
  core.owned->attach(window);
  return window;
}

}  // namespace velkor::Interface
