/*
 * Builds the game-options list and turns a chosen row into a changed setting. build_group_rows
 * gives the rows number payloads that decide and describe read back: a positive code is a row's
 * text id, and a negative one stands for a sort mode. The marks are not kept in the menu object
 * but read from the settings at each rebuild, so a refresh is enough to show a new choice.
 * Refreshes come from changed after a choice here, and from the callback build registers.
 */
#include "camp/options/any_config_menu.h"

#include "battle_records/bt_text.h"
#include "camp/callbacks/key_binding_callbacks.h"
#include "camp/describe/describe_text.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/options/config_menu.h"
#include "camp/options/option_settings.h"
#include "camp/options/option_texts.h"
#include "camp/options/sort_choice_help.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"

namespace velkor::camp {
namespace {

constexpr int kOptionsListStyle = 20;
constexpr int kBattleRows = 8;
constexpr int kCampRows = 9;
constexpr float kListWidth = 350.0f;
constexpr uint32_t kSortCaptionColour = 0xff8cff8cu;
// A caption the cursor passes over.
constexpr int kPassedCaptionFlags = 0x1a;
constexpr int kSideColumnRows = -1;
constexpr int32_t kOptionsCloseRow = 41;

struct toggle_t {
  int32_t row;
  const char* name;
  int default_value;
};

// Both build_group_rows and decide walk this table, so the row, its mark and its action come from
// one entry. A row code here must be positive and differ from kOptionsCloseRow, because decide
// tests the sort codes and the close row first.
constexpr toggle_t kToggles[] = {
    {kSkipEnableRow, "BtlSkipEnable", 0},
    {kTextVisibleRow, "BtlTextVisible", 1},
    {kExclamationRow, "BtlExclamation", 1},
};

constexpr const char* kSortModeName = "BtlSortMode";
constexpr int kDefaultSortMode = 2;

std::string option_text(int32_t id) { return std::string(get_bt_text(0, id).c_str()); }

}  // namespace

// An indented "Auto" that is on becomes "{00}{00} Auto`{00}{20}", and without the indent "{00}
// Auto`{20}". When off, the label ends after the text and has no second column.
std::string format_option_label(const std::string& text, bool on, bool indent) {
  std::string label = std::string(indent ? "{00}" : "") + "{00} " + text;
  if (on) label += indent ? "`{00}{20}" : "`{20}";
  return label;
}

any_config_menu_t::any_config_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : menu_node_t(std::move(self), system, parent_path) {
  if (system != nullptr && system->balloon_viewer()) balloon = system->balloon_viewer()->show();
  position = child_position();
}

void any_config_menu_t::build() {
  const bool in_battle = io != nullptr && io->in_battle();
  open_menu_at(kOptionsListStyle, position, in_battle ? kBattleRows : kCampRows, kListWidth, 0,
               make_any_config_menu_setup(*this));
  // A held token means the callback is already registered, so building again does not add a second
  // one.
  if (settings_token || core == nullptr) return;
  // The callback holds only a weak pointer, so the registration does not keep the list alive and
  // does nothing once the list is gone.
  std::weak_ptr<camp::node_t> weak = weak_this;
  settings_token = core->add_settings_callback([weak] {
    if (std::shared_ptr<camp::node_t> node = weak.lock()) node->refresh();
  });
}

void any_config_menu_t::build_group_rows(widget::menu::menu_t& menu, cursor_memory_t&) {
  const bool in_battle = io != nullptr && io->in_battle();
  menu.add_text_item(option_text(kOptionsCaption), kOptionCaptionColour);
  for (const toggle_t& toggle : kToggles) {
    const bool on = option_value(toggle.name, toggle.default_value) != 0;
    menu.add_row(kSideColumnRows, format_option_label(option_text(toggle.row), on, false),
                 any::CAny(int64_t{toggle.row}), kOptionRowColour, 0);
  }
  menu.add_row(kSideColumnRows, format_option_label(option_text(kSortCaption), false, false), any::CAny(),
               kSortCaptionColour, kPassedCaptionFlags);
  const int mode = option_value(kSortModeName, kDefaultSortMode);
  // Choices 0, 1, 2 and so on get payloads -1, -2, -3, which cannot clash with the positive text
  // ids or with 0. decide and describe undo this with the same formula.
  for (int choice = 0; choice < kSortChoiceCount; ++choice)
    menu.add_row(kSideColumnRows, format_option_label(sort_choice_name(choice), mode == choice, true),
                 any::CAny(int64_t{-1 - choice}), kOptionRowColour, 0);
  // Both ways of closing carry the same payload, so decide needs no battle case.
  if (in_battle) {
    menu.make_close_button(any::CAny(int64_t{kOptionsCloseRow}));
  } else {
    menu.add_row(kSideColumnRows, format_option_label(option_text(kOptionsCloseRow), false, false),
                 any::CAny(int64_t{kOptionsCloseRow}), kOptionRowColour, 0);
  }
}

void any_config_menu_t::changed(bool stored) {
  refresh();
  // A setting that could not be stored keeps its new value for this run only.
  play_sound(stored ? "se001" : "se003");
}

void any_config_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int32_t code = command_id_of(payload);
  if (code < 0 && code >= -kSortChoiceCount) {
    // Payload -3, for example, selects mode 2.
    changed(choose_sort_mode(-1 - code));
    return;
  }
  if (code == kOptionsCloseRow) {
    // Dropped before the list closes, so a later settings change no longer rebuilds its rows.
    settings_token.reset();
    cancel(state, flag);
    return;
  }
  for (const toggle_t& toggle : kToggles) {
    if (toggle.row != code) continue;
    changed(toggle_setting(toggle.name, toggle.default_value));
    return;
  }
  play_sound("se003");
}

void any_config_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  // No item, no menu or no payload gives code 0, which describe_code answers with no help.
  const int32_t code = payload != nullptr ? command_id_of(*payload) : 0;
  if (code >= 0) {
    describe_code(system, *this, item, held);
    return;
  }
  const int choice = -1 - code;
  // A negative code beyond the last sort mode gets no help text.
  if (choice >= kSortChoiceCount || system == nullptr || !system->balloon_viewer()) return;
  held.push_back(describe_text_pair(*system->balloon_viewer(), sort_choice_name(choice),
                                    sort_choice_help(sort_help_text(), choice).c_str(), false, false));
}

}  // namespace velkor::camp
