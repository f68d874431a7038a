/*
 * Runs an item-like list from opening to the result it hands back. open_item_list makes the node
 * and calls build, which settles organizing and then opens the widget, where fill lays out
 * heading, organize line, plugin rows, title, arrows or empty line, and close line. A line's
 * payload tells decide who answers: an integer is one of the menu's own commands, a command pair
 * goes to the plugin, a row pair to the decide callback. Page turns and organizing change the
 * plugin's data first and refresh afterwards, so the contents live in the plugin and the widget
 * only shows them.
 */
#include "camp/items/itemlike_menu.h"

#include <string>
#include <typeinfo>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/facility/facility_links.h"
#include "camp/items/organize_order.h"
#include "camp/items/packed_itemlike_plugin.h"
#include "camp/menu/register_shortcut_menu.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "platform/win/virtual_keys.h"
#include "scene/links/scene_links.h"
#include "scene/node/pre_shared.h"
#include "vlib/log.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

constexpr int kListKind = 20;
constexpr int kWithCountColumn = 1;
constexpr int kCommandFlags = 0x200;
constexpr int kEmptyFlags = 0x202;
constexpr int kPrefixedEmptyFlags = 0x20a;
constexpr uint32_t kEmptyColour = 0xffa0a0a0u;
constexpr int kInputLeft = 3;
constexpr int kInputRight = 4;
constexpr int kConsumedInput = -1;

// Without a key_down link shift counts as not held, so build then follows the organize setting.
bool shift_held() {
  const auto& key_down = scene_links::input().key_down;
  return key_down && (key_down(::platform::win::VK_LSHIFT) || key_down(::platform::win::VK_RSHIFT));
}

std::string text_of(int32_t id) { return get_bt_text(0, id).c_str(); }

// Digits of a page number as the page text shows it; 0 counts one digit.
int decimal_digits(int64_t value) {
  // Starting from one, each division by ten adds a digit: 100 becomes 10, then 1, which gives 3.
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

int32_t organize_setting() {
  // With no sort_mode link the setting is 2, which shows the organize line.
  const facility_links_t& links = facility_links();
  return links.sort_mode ? links.sort_mode() : 2;
}

itemlike_menu_t::itemlike_menu_t(std::weak_ptr<camp::node_t> self, system_t* system, const path_t& parent_path,
                                 std::unique_ptr<itemlike_plugin_t> plugin, decide_t decide)
    : menu_node_t(std::move(self), system, parent_path), plugin_(std::move(plugin)), decide_(std::move(decide)) {
  priority = kInputPriority;
  if (plugin_->uses_balloon() && system != nullptr && system->balloon_viewer()) {
    balloon_viewer_t& viewer = *system->balloon_viewer();
    if (plugin_->in_battle()) {
      // In battle two handles are needed, one from open and one from show. Keeping them in one
      // pair lets the single balloon_ pointer release both.
      auto both = std::make_shared<std::pair<balloon_viewer_t::handle_t, std::shared_ptr<void>>>(viewer.open(0),
                                                                                                 viewer.show());
      balloon_ = both;
    } else {
      balloon_ = viewer.show();
    }
  }
  // Read once here and kept. For a plugin that is not organizable the flag stays true, which hides
  // the organize line in every build.
  if (organizable_t* organizable = organizable_plugin()) organize_disabled_ = organizable->organize_disabled();
  if (auto* paged = dynamic_cast<paged_item_plugin_t*>(plugin_.get())) {
    std::weak_ptr<camp::node_t> weak = weak_this;
    // The menu owns the plugin and the plugin keeps this callback, so a shared pointer here would
    // form a cycle and neither would be freed. If the menu is already gone, the call does nothing.
    paged->refresh_owner = [weak] {
      if (auto node = std::dynamic_pointer_cast<itemlike_menu_t>(weak.lock())) node->page_turned();
    };
  }
  position_ = child_position();
  itemlike_plugin_t::position_t position{position_.x, position_.y};
  plugin_->adjust_position(position);
  position_ = {position.x, position.y};
}

itemlike_menu_t::~itemlike_menu_t() {
  // The callback and the balloon handles are let go while the plugin still exists.
  decide_ = nullptr;
  balloon_.reset();
  plugin_.reset();
}

void itemlike_menu_t::build() {
  bool show_organize = true;
  // Holding shift skips the setting altogether: nothing is organized by itself and the organize
  // line is offered unless the plugin disables it.
  if (!shift_held()) {
    switch (organize_setting()) {
      case 0:
        show_organize = false;
        break;
      case 1:
        // Without io the list counts as being outside battle, so the line is shown.
        show_organize = io == nullptr || !io->in_battle();
        break;
      case 2:
        break;
      case 3: {
        const int32_t mode = plugin_->auto_organize_mode();
        // Mode 0 organizes unless the plugin disabled it, mode 2 organizes even then, and other
        // modes leave the order alone. After organizing, the line is dropped because its work is
        // done.
        if (((mode == 0 && !organize_disabled_) || mode == 2) && organizable_plugin() != nullptr) {
          organize_plugin_items();
          show_organize = false;
        }
        break;
      }
      default:
        break;
    }
  }
  // Told before visible_rows and fill are asked, so the plugin can allow for the extra line in
  // both.
  plugin_->set_organize_shown(show_organize && !organize_disabled_);
  // Taken and cleared before the list opens, so a page turn affects one build only; fill gets the
  // copy.
  const bool turned = page_turned_;
  page_turned_ = false;
  const bool heading = !plugin_->header_left().empty() || !plugin_->header_right().empty();
  // A heading takes a line of its own, so the default 15 rows become 16.
  const int rows = plugin_->visible_rows() + (heading ? 1 : 0);
  open_menu_at(kListKind, position_, rows, static_cast<float>(plugin_->width()), kWithCountColumn,
               [this, turned, show_organize](widget::menu::menu_t& list, cursor_memory_t& cursor) {
                 fill(list, cursor, turned, show_organize);
               });
}

void itemlike_menu_t::fill(widget::menu::menu_t& list, cursor_memory_t& cursor, bool turned, bool show_organize) {
  if (turned) list.first_layout = false;
  list.set_icon_sheet("battle\\bt_icons16");
  const bool heading = add_heading(list);
  const bool organize_line = show_organize && !organize_disabled_;
  if (organize_line)
    list.add_row(2, std::string(plugin_->command_prefix().c_str()) + text_of(kOrganize), any::CAny(kOrganize),
                 0xffffffffu, kCommandFlags);
  // Counted after the heading and organize line, so an unchanged count below means that the plugin
  // itself added nothing.
  const int before = list.grid->GetCurrentLineSize();
  plugin_->fill(list, *this);
  set_title(list);
  const bool close = plugin_->has_close_line();
  // Outside battle the close line is a normal row with the command prefix, and an empty line above
  // it then takes the same prefix.
  const bool prefixed = close && !(io != nullptr && io->in_battle());
  if (list.grid->GetCurrentLineSize() == before) {
    add_empty_line(list, prefixed);
  } else {
    set_page_arrows(list);
  }
  if (close) {
    // In battle closing is a button instead of a row. Both carry kClose, so decide treats them
    // alike.
    if (io != nullptr && io->in_battle()) {
      list.make_close_button(any::CAny(kClose));
    } else {
      list.add_row(2, std::string(plugin_->command_prefix().c_str()) + text_of(kClose), any::CAny(kClose),
                   0xffffffffu, kCommandFlags);
    }
  }
  int32_t row = plugin_->initial_row();
  // If the plugin names no row, the cursor starts on the organize line, at 0 or at 1 under a
  // heading. In an empty list the empty line has taken that place.
  if (row == -1 && organize_line) row = heading ? 1 : 0;
  if (row >= 0) list.pending_cursor = row;
  // A rebuild puts the cursor back on the remembered row as the plugin finds it again.
  if (cursor.row != cursor_memory_t::kNoRow) {
    // A negative remembered row counts from the end: with 10 items, -1 becomes 9. The kNoRow test
    // has to come first, and a negative answer from the plugin forgets the row.
    const int32_t wanted = cursor.row < 0 ? list.item_count() + cursor.row : cursor.row;
    cursor.row = plugin_->resolve_row(*this, false, wanted);
    if (cursor.row < 0) cursor.row = cursor_memory_t::kNoRow;
  }
  plugin_->on_filled(*this, list, cursor);
}

bool itemlike_menu_t::add_heading(widget::menu::menu_t& list) {
  const string_t left = plugin_->header_left();
  const string_t right = plugin_->header_right();
  // One filled side is enough for a heading. build makes the same test to reserve the line, so the
  // two must stay in step.
  if (left.empty() && right.empty()) return false;
  list.add_text_row(left.c_str(), right.c_str(), any::CAny(), kHeadingColour, kHeadingItemFlags, kHeadingItemFlags);
  return true;
}

// Wipes everything added so far, the organize line included, and puts back only the heading, so an
// empty list offers nothing to organize.
void itemlike_menu_t::add_empty_line(widget::menu::menu_t& list, bool prefixed) {
  list.left_button.reset();
  list.right_button.reset();
  for (size_t line = 0; line < list.grid->LineCount(); ++line) {
    list.grid->SetEditLine(static_cast<int>(line));
    list.grid->ClearEditLine();
  }
  // Grid lines and row records are cleared together and editing returns to the top; otherwise the
  // records would still describe lines that are gone.
  list.grid->SetEditLine(0);
  list.rows.clear();
  add_heading(list);
  std::string text = text_of(plugin_->empty_text_id());
  if (prefixed) text = std::string(plugin_->command_prefix().c_str()) + text;
  list.add_row(2, text, any::CAny(kEmpty), kEmptyColour, prefixed ? kPrefixedEmptyFlags : kEmptyFlags);
}

void itemlike_menu_t::set_title(widget::menu::menu_t& list) {
  const string_t title = plugin_->title();
  const string_t right = plugin_->title_right();
  using Item = widget::menu::menu_t::Item;
  // The list's prefix goes before the left title only. Without a right text a default Item fills
  // that side.
  if (!right.empty()) {
    list.set_header(Item(kHeadingItemFlags, std::string(list.prefix.c_str()) + title.c_str(), kHeadingColour, any::CAny()),
                    Item(kHeadingItemFlags | 0x20000, std::string(right.c_str()) + "  ", kHeadingColour, any::CAny()));
  } else {
    list.set_header(Item(kHeadingItemFlags, std::string(list.prefix.c_str()) + title.c_str(), kHeadingColour, any::CAny()),
                    Item());
  }
}

void itemlike_menu_t::set_page_arrows(widget::menu::menu_t& list) {
  // A single page needs no arrows, and resetting them also removes any that the list already had.
  if (!plugin_->is_paged() || plugin_->page_count() < 2) {
    list.left_button.reset();
    list.right_button.reset();
    return;
  }
  // The page index is zero-based but counted as shown: index 8 of 12 pages is 9 and 12, so d is 3.
  // The left arrow then spans -12.75 to -9.25 from the right edge, moving out one unit per digit,
  // while the right arrow stays put.
  const float d = static_cast<float>(decimal_digits(int64_t{plugin_->current_page()} + 1) +
                                     decimal_digits(plugin_->page_count()));
  auto area = [](float left, float right) {
    auto extra = std::make_unique<widget::menu::aux_button_t::extra_area_t>();
    extra->local[0] = left;
    extra->local[1] = -1.25f;
    extra->local[2] = right;
    extra->local[3] = 0.0f;
    extra->from_right = 1;
    extra->row_units = 1;
    return extra;
  };
  auto left_store = std::make_shared<widget::menu::repeat_storage_t>();
  auto right_store = std::make_shared<widget::menu::repeat_storage_t>();
  list.make_aux_button(1, 0x402, 0x403, 0x404, area(-(d + 9.75f), -(d + 6.25f)), any::CAny(-1), nullptr,
                       std::make_unique<widget::menu::left_traits_t>(left_store));
  list.make_aux_button(2, 0x405, 0x406, 0x407, area(-4.75f, -1.25f), any::CAny(1), nullptr,
                       std::make_unique<widget::menu::right_traits_t>(right_store));
  // The buttons hold the menu weakly, so they do not keep it alive, and a press after it is gone
  // returns false.
  std::weak_ptr<camp::node_t> weak = weak_this;
  auto turn = [weak](const any::CAny* payload, bool fired) {
    auto node = std::dynamic_pointer_cast<itemlike_menu_t>(weak.lock());
    if (!node || payload == nullptr || payload->type() != any::CAny::int_type) return false;
    return node->plugin_->turn_page(static_cast<int8_t>(payload->int_value()), fired);
  };
  list.on_left = [turn](const inputter::state_t&, const item_t*, const any::CAny* payload, bool, bool fired) {
    return turn(payload, fired);
  };
  // One handler serves both sides, because the direction is in the button's payload, -1 or 1.
  list.on_right = list.on_left;
}

void itemlike_menu_t::page_turned() {
  // Must be set before refresh, since the next build reads and clears it.
  page_turned_ = true;
  refresh();
}

int itemlike_menu_t::filter_input(int input_id, bool is_repeat, bool) {
  if (!plugin_->is_paged() || plugin_->page_count() <= 1) return 0;
  if (input_id != kInputLeft && input_id != kInputRight) return 0;
  // The key is consumed only if the plugin really turned the page; otherwise 0 is returned, as for
  // keys this filter does not handle. The repeat flag is passed as turn_page's clamp argument.
  return plugin_->turn_page(input_id == kInputLeft ? -1 : 1, is_repeat) ? kConsumedInput : 0;
}

int32_t itemlike_menu_t::closing_result(int32_t result, const inputter::state_t& state) {
  // Results below 2 pass unchanged, kNoAnswer among them. From 2 on the plugin's on_close is asked
  // as well, and its answer replaces the result unless it is kNoAnswer.
  if (result < 2) return result;
  const int32_t answer = plugin_->on_close(state);
  return answer != kNoAnswer ? answer : result;
}

void itemlike_menu_t::decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  if (!decide_) return;
  // Holds the node for the whole call, since applying a result may drop the last other reference
  // to it.
  std::shared_ptr<camp::node_t> keep = weak_this.lock();
  if (payload.type() == any::CAny::int_type) {
    const int64_t id = payload.int_value();
    // Choosing the empty line closes the list just as the close line does.
    if (id == kClose || id == kEmpty) {
      play_sound("se002");
      const int32_t answer = plugin_->on_close(state);
      apply_result(answer != kNoAnswer ? answer : result_close, state);
    } else if (id == kOrganize) {
      if (organizable_plugin() != nullptr) {
        play_sound("se001");
        organize_plugin_items();
        refresh();
        apply_result(result_none, state);
      } else {
        play_sound("se003");
      }
    }
    return;
  }
  if (const command_payload_t* command = boxed<command_payload_t>(payload)) {
    const int32_t result = plugin_->on_decide(command->first, command->second, state, *this, held);
    apply_result(closing_result(result, state), state);
    return;
  }
  if (const row_payload_t* row = boxed<row_payload_t>(payload)) {
    // This is the enabled state from when the line was made; the row is not asked again.
    if (!row->second) {
      play_sound("se003");
      return;
    }
    if (!row->first) return;
    try {
      apply_result(closing_result(decide_(*this, item, *row->first, state, flag), state), state);
    } catch (const std::bad_cast&) {
      // A row of another list's kind reached this list's decide.
      GetLogStream() << "camp\\itemlist(-1): error: row of the wrong kind decided. " << typeid(*row->first).name()
                     << LOG::log_endl;
      play_sound("se003");
    }
  }
}

void itemlike_menu_t::cancel(const inputter::state_t& state, bool) {
  play_sound("se002");
  // Marks the input as used, so that input, which returns at once when fresh is false, does not
  // act on it too.
  const_cast<inputter::state_t&>(state).fresh = false;
  std::shared_ptr<camp::node_t> keep = weak_this.lock();
  const int32_t answer = plugin_->on_close(state);
  apply_result(answer != kNoAnswer ? answer : result_close, state);
}

void itemlike_menu_t::describe(const item_t* item, held_list_t& list) {
  if (item == nullptr || !menu()) return;
  const any::CAny* payload = menu()->row_payload(*item);
  if (payload == nullptr) return;
  if (const row_payload_t* row = boxed<row_payload_t>(*payload)) {
    // Data rows describe themselves, even when the plugin uses no balloon; only command lines
    // depend on the viewer checked below.
    if (row->first) row->first->describe_for_cursor(list);
    return;
  }
  if (!plugin_->uses_balloon() || system == nullptr || !system->balloon_viewer()) return;
  if (const command_payload_t* command = boxed<command_payload_t>(*payload)) {
    list.push_back(describe_text_id(*system->balloon_viewer(), command->first));
  } else if (payload->type() == any::CAny::int_type && payload->int_value() != 0) {
    list.push_back(describe_text_id(*system->balloon_viewer(), static_cast<int32_t>(payload->int_value())));
  }
}

void itemlike_menu_t::attach(bool first) {
  if (first && core != nullptr) {
    if (std::shared_ptr<camp::node_t> self = weak_this.lock()) {
      inputter::node_t::owner = self;
      // The pointer shares ownership with self but points at the inputter base. It is not a second
      // owner, which would destroy the node twice.
      core->inputs->insert(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
    }
  }
  menu_node_t::attach(first);
}

void itemlike_menu_t::input(const inputter::state_t& state) {
  if (!state.fresh || !menu() || !menu()->grid->IsFront()) return;
  const bool picks = plugin_->digit_picks_row();
  if (!picks && !plugin_->digit_registers_shortcut()) return;
  const int32_t slot = shortcut_key_index();
  if (slot < 0) return;
  // Used up as soon as a slot key is recognized, even if the choice is then refused with a sound.
  const_cast<inputter::state_t&>(state).fresh = false;
  std::shared_ptr<camp::node_t> keep = weak_this.lock();
  if (picks) {
    // The slot key decides the slot's row as if it had been chosen.
    const item_t* chosen = nullptr;
    // A copy, so decide still has a valid payload if the list is rebuilt while it runs.
    any::CAny payload;
    int32_t index = 0;
    menu()->for_each_row([&](const any::CAny& row, item_t& main, item_t*) {
      if (boxed<row_payload_t>(row) == nullptr) return true;
      // Only data rows are counted, so slot 0 is the first of them whatever heading or command
      // lines stand above. Returning true continues the walk.
      if (index++ != slot) return true;
      chosen = &main;
      payload = row;
      return false;
    });
    if (chosen != nullptr) {
      decide(chosen, payload, state, false);
    } else {
      play_sound("se003");
    }
    return;
  }
  const item_t* current = current_item();
  const any::CAny* payload = current != nullptr ? menu()->row_payload(*current) : nullptr;
  const row_payload_t* row = payload != nullptr ? boxed<row_payload_t>(*payload) : nullptr;
  const bool registrable = row != nullptr && row->first->key().first != 0 && row->first->is_shortcut_target();
  // Without a registrable row the call is skipped, which also keeps row from being used while
  // null.
  const bool opened = registrable && open_register_shortcut(*this, slot, row->first->key(), state);
  play_sound(opened ? "se001" : "se003");
}

void itemlike_menu_t::after_open(menu_node_t&, widget::menu::menu_t& list) { plugin_->after_open(*this, list); }

void itemlike_menu_t::on_switch_player(int) {
  if (!menu()) return;
  // If the plugin wants no rebuild, the rows stay and only the cursor is announced again.
  if (plugin_->rebuild_on_switch(*this)) {
    refresh();
  } else {
    reannounce_cursor();
  }
}

std::vector<data::item_t>* itemlike_menu_t::items() {
  organizable_t* organizable = organizable_plugin();
  return organizable != nullptr ? organizable->items() : nullptr;
}

void itemlike_menu_t::organize(int32_t value) {
  organizable_t* organizable = organizable_plugin();
  if (organizable == nullptr) return;
  // The cursor is saved before the refresh and put back after it, so organizing does not move it.
  // The highlight also has to follow the refresh, as it belongs to the new lines.
  const cursor_memory_t saved = capture_cursor();
  organizable->organize(value);
  refresh();
  cursor = saved;
  if (!menu()) return;
  menu()->for_each_row([](const any::CAny& payload, item_t& main, item_t* side) {
    if (payload.type() == any::CAny::int_type && payload.int_value() == kOrganize) {
      main.SetHighlightColor();
      if (side != nullptr) side->SetHighlightColor();
    }
    return true;
  });
}

std::unique_ptr<itemlike_data_t> itemlike_menu_t::make_data(const data::item_t& item, int32_t index) {
  organizable_t* organizable = organizable_plugin();
  return organizable != nullptr ? organizable->make_data(item, index) : nullptr;
}

void itemlike_menu_t::organize_plugin_items() {
  // Goes straight to the plugin, because this menu's own organize would refresh, and build calls
  // this before its list is open.
  if (organizable_t* organizable = organizable_plugin()) organizable->organize(0);
}

bool open_item_list(menu_node_t& parent, std::unique_ptr<itemlike_plugin_t> plugin, const inputter::state_t& state) {
  // The plugin is captured by reference and moved only when the child is made, so open_child must
  // run this before it returns. If it is never run, the plugin is destroyed with the parameter.
  const bool opened = plugin != nullptr && parent.open_child(state, [&parent, &plugin]() -> std::shared_ptr<menu_node_t> {
    auto decide = [](itemlike_menu_t& menu, const menu_node_t::item_t* item, const itemlike_data_t& row,
                     const inputter::state_t& input, bool flag) { return row.decide(menu, item, input, flag); };
    auto menu = pre_shared::make<itemlike_menu_t>(parent.system, parent.path, std::move(plugin), decide);
    menu->build();
    return menu;
  });
  play_sound(opened ? "se001" : "se003");
  return opened;
}

}  // namespace velkor::camp
