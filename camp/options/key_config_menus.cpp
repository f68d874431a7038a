/*
 * Runs two stacked lists for changing key bindings: a choice of keyboard or pad, then the commands
 * of the chosen device. Rows carry integer payloads; decide turns the chosen one into a child
 * node, a question or a cancel, and describe turns a row's payload into balloon help. Both nodes
 * work on the single KEYCFG instance, so they see the same bindings. The factory functions
 * construct a node and then call build, which opens its list at the position the constructor took.
 */
#include "camp/options/key_config_menus.h"

#include <string>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/options/config_menu.h"
#include "camp/options/kc_reception_node.h"
#include "camp/options/option_texts.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/panel_format.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/keys/key_config.h"
#include "scene/node/pre_shared.h"
#include "vlib/log.h"

namespace velkor::camp {
namespace {

constexpr int kKeyMenuStyle = 20;
constexpr int kCommandListRows = 15;
constexpr float kCommandListWidth = 380.0f;
constexpr int kValueColumn = 1;
constexpr int kKeyboardSideFlag = 0x800;
constexpr int32_t kHelpTitleElement = 5;
constexpr int kSelectCommand = 1;
// The command whose binding decides which help text command 1 gets.
constexpr int kPartnerCommand = 4;

std::string key_menu_text(int32_t id) { return std::string(get_bt_text(0, id).c_str()); }

// The button used in battle and the plain row used elsewhere carry the same payload, so decide
// handles both alike. A null io counts as being outside battle.
void add_close(widget::menu::menu_t& menu, data::io_t* io, int64_t value) {
  if (io != nullptr && io->in_battle()) {
    menu.make_close_button(any::CAny(value));
  } else {
    menu.add_row(0, key_menu_text(kKeyConfigClose), any::CAny(value), kOptionRowColour, 0);
  }
}

// The help is kept by the handle pushed into held, so its lifetime follows that list. Without a
// viewer nothing is pushed.
void keep_help(system_t* system, int32_t id, menu_node_t::held_list_t& held) {
  if (system != nullptr && system->balloon_viewer()) held.push_back(describe_text_id(*system->balloon_viewer(), id));
}

}  // namespace

key_config_base_t::key_config_base_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : menu_node_t(std::move(self), system, parent_path), config(&data::KEYCFG::instance()) {
  // show() returns the live handle if there is one, so stacked nodes share it and the balloon
  // stays visible until the last holder is gone.
  if (system != nullptr && system->balloon_viewer()) balloon = system->balloon_viewer()->show();
  position = child_position();
}

bool save_bindings(const data::KEYCFG& config) {
  if (config.save()) return true;
  LogPrintf(
      "camp:key configuration: the key file could not be written; the "
      "change holds until the game ends\r\n");
  return false;
}

// A kind other than the pad reads as the keyboard.
const char* device_text(int kind) { return get_bt_text(0, kind == kPadDevice ? kPadText : kKeyboardText).c_str(); }

void key_config_menu_t::build() {
  open_menu_at(kKeyMenuStyle, position, -1, -1.0f, 0, make_key_config_menu_setup(*this));
}

void key_config_menu_t::build_device_rows(widget::menu::menu_t& menu, cursor_memory_t&) {
  menu.add_text_item(key_menu_text(kKeyConfigCaption), kOptionCaptionColour);
  menu.add_row(0, key_menu_text(kKeyboardText), any::CAny(int64_t{kKeyboardDevice}), kOptionRowColour, 0);
  menu.add_row(0, key_menu_text(kPadText), any::CAny(int64_t{kPadDevice}), kOptionRowColour, 0);
  // The payload -1 is the close value: decide cancels on it and describe gives it the close help.
  add_close(menu, io, -1);
}

void key_config_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int32_t value = command_id_of(payload);
  // Anything that is not one of the two devices closes the menu, which covers the close row
  // without a case of its own.
  if (value != kKeyboardDevice && value != kPadDevice) {
    cancel(state, flag);
    return;
  }
  const bool opened = open_child(state, [this, value] { return make_kc_targets_menu(*this, value); });
  // The row is marked only when the child list opened; otherwise the menu stays as it was and
  // plays the other sound.
  if (opened) highlight_row(*this, value);
  play_sound(opened ? "se001" : "se003");
}

void key_config_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  // No item, no menu or a payload of another type all fall back to -1, so they get the close row's
  // help.
  const bool integer = payload != nullptr && payload->type() == any::CAny::int_type;
  const int32_t value = integer ? command_id_of(*payload) : -1;
  if (value == kKeyboardDevice) keep_help(system, kKeyboardText, held);
  if (value == kPadDevice) keep_help(system, kPadText, held);
  if (value == -1) keep_help(system, kKeyConfigClose, held);
}

kc_targets_menu_t::kc_targets_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, int kind)
    : key_config_base_t(std::move(self), system, parent_path), kind(kind) {}

void kc_targets_menu_t::build() {
  // Both devices share this list. The kind switches two setup arguments: the keyboard passes true
  // and 0x800, the pad passes false and 0.
  open_menu_at(
      kKeyMenuStyle, position, kCommandListRows, kCommandListWidth, kValueColumn,
      make_key_binding_list_setup(kind == kKeyboardDevice, *this, kind == kKeyboardDevice ? kKeyboardSideFlag : 0));
}

bool kc_targets_menu_t::in_battle() const { return io != nullptr && io->in_battle(); }

void kc_targets_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const bool integer = payload.type() == any::CAny::int_type;
  // A payload of another type becomes 0, the close value, and so cancels.
  const int64_t value = integer ? payload.int_value() : 0;
  if (value == 0) {
    cancel(state, flag);
    return;
  }
  // The restore row is sorted out before the value is narrowed to a command number, because it
  // opens a question and not a capture node.
  if (value == kRestoreDefaultsRow) {
    play_sound("se001");
    if (system != nullptr && system->balloon_viewer())
      held.push_back(describe_text_id(*system->balloon_viewer(), kRestoreDefaultsText));
    const string_t question = format_panel_text(get_bt_text(0, kRestoreQuestionText), "s", device_text(kind));
    // The box may outlive the list (the camp ending under it): the answer goes only to a live list.
    std::weak_ptr<node_t> weak = weak_this;
    const bool asked = menu_dialog_links().query(question.c_str(), "", [weak](bool yes) {
      if (auto self = std::dynamic_pointer_cast<kc_targets_menu_t>(weak.lock())) make_key_binding_answer (*self)(yes);
    });
    // The list takes on the result only if the question was really put; when query returns false
    // it carries on unchanged.
    if (asked) apply_result(result_none, state);
    return;
  }
  const int command = static_cast<int>(value);
  const bool opened = open_child(state, [this, command]() -> std::shared_ptr<menu_node_t> {
    return make_kc_reception_node(*this, kind, command);
  });
  if (opened) highlight_row(*this, command);
  play_sound(opened ? "se001" : "se003");
}

// A no leaves the bindings untouched and runs the follow-up at once. A yes changes the bindings in
// memory first, then saves, refreshes and reports, so the list is refreshed from the restored
// keys.
void kc_targets_menu_t::answer_binding(bool yes) {
  if (!yes) {
    make_key_binding_follow_up(*this, nullptr)();
    return;
  }
  // When the defaults cannot be restored, nothing is saved and no notice opens.
  if (!restore_device_defaults(*config, kind)) {
    play_sound("se003");
    return;
  }
  // A failed write is logged and the restored keys still hold in memory, so the refresh and the
  // notice follow either way.
  save_bindings(*config);
  refresh();
  open_notice(format_panel_text(get_bt_text(0, kRestoredNoticeText), "s", device_text(kind)).c_str(), nullptr, 0.0);
}

void kc_targets_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  // Unlike the device menu, this list gives no help at all for a row without an integer payload.
  if (payload == nullptr || payload->type() != any::CAny::int_type) return;
  const int64_t value = payload->int_value();
  if (value == kRestoreDefaultsRow) {
    keep_help(system, kRestoreDefaultsText, held);
  } else if (value == 0) {
    keep_help(system, kKeyConfigClose, held);
  } else if (system != nullptr && system->balloon_viewer()) {
    held.push_back(describe_listed_command(*system, *config, kind, static_cast<int>(value)));
  }
}

// The caller must have checked that the system has a balloon viewer, since it is dereferenced here
// without a test.
std::shared_ptr<void> describe_listed_command(system_t& system, const data::KEYCFG& config, int kind, int command) {
  string_t title = get_bt_text_at(kCommandNameGroup, command, kHelpTitleElement);
  if (title.empty()) title = get_bt_text(kCommandNameGroup, command);
  string_t body = get_bt_text_at(kCommandNameGroup, command, 1);
  // Command 1 discards the body read above: it gets text 305 when command 4 has a binding on this
  // device and text 304 when it has none.
  if (command == kSelectCommand)
    body = get_bt_text(0, has_binding(config, kind, kPartnerCommand) ? kSelectHelpBoundText : kSelectHelpUnboundText);
  return describe_text_pair(*system.balloon_viewer(), title, body, false, false);
}

std::shared_ptr<menu_node_t> make_key_config_menu(menu_node_t& parent) {
  // build is a virtual call that hands the node itself to the menu setup, so it runs after
  // construction is complete.
  auto made = pre_shared::make<key_config_menu_t>(parent.system, parent.path);
  made->build();
  return made;
}

std::shared_ptr<menu_node_t> make_kc_targets_menu(menu_node_t& parent, int kind) {
  auto made = pre_shared::make<kc_targets_menu_t>(parent.system, parent.path, kind);
  made->build();
  return made;
}

}  // namespace velkor::camp
