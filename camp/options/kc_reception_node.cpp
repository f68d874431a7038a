/*
 * Captures one key or pad button for a command by comparing the present and previous input tables
 * frame by frame. input picks the device by kind, counts_now decides whether a change of state
 * counts, and the binding edits decide whether the command takes it. A successful capture or a
 * clear ends in done, which saves, closes the dialog and refreshes the list beneath.
 * make_kc_reception_node keeps the order this needs: construct, build, then register for input.
 */
#include "camp/options/kc_reception_node.h"

#include <string>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/menu/notice_opener.h"
#include "camp/options/capture_tables.h"
#include "camp/options/key_binding_edits.h"
#include "camp/options/option_texts.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/panel_format.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/keys/input_names.h"
#include "data/keys/key_config.h"
#include "menu2/widgets.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr int kDialogStyle = 25;
// Windows virtual-key codes, used as indexes into the 256-entry key tables.
constexpr unsigned kCaptureEscape = 0x1B;
constexpr unsigned kCaptureBack = 0x08;
constexpr unsigned kCaptureSpace = 0x20;
// The pad buttons that stand where BACK and SPACE stand on the keyboard.
constexpr int kLatchedButtonA = 1;
constexpr int kLatchedButtonB = 2;
constexpr int kNoInput = -1;

bool held_down(uint8_t state) { return (state & 0x80) != 0; }

// A latched code counts on its release once it has been let go; the others on a
// new press.
bool counts_now(bool latched_kind, bool& latch, bool now, bool before) {
  // An ordinary key counts in the frame it goes down. If it was already held, before is set and it
  // does not count, so it needs no latch.
  if (!latched_kind) return now && !before;
  // With Space held at opening, the frames until its release return false, and the release itself
  // only clears the latch. The next press and release then counts, at the release. For a key that
  // is up from the start, the first frame clears the latch.
  if (latch) {
    if (!now) latch = false;
    return false;
  }
  return before && !now;
}

}  // namespace

kc_reception_node_t::kc_reception_node_t(std::weak_ptr<camp::node_t> self, system_t* system, const path_t& parent_path,
                                         int kind, int command)
    : key_config_base_t(std::move(self), system, parent_path), kind(kind), command(command) {
  priority = kInputPriority;
  // Every latch starts set, but only Back, Space and the two latched pad buttons ever consult
  // theirs.
  key_latch.fill(true);
  button_latch.fill(true);
  if (system != nullptr && system->balloon_viewer()) help = describe_listed_command(*system, *config, kind, command);
}

void kc_reception_node_t::build() {
  open_menu_at(kDialogStyle, menu_point_t{}, -1, -1.0f, 0, make_kc_reception_setup(*this));
  capture_links().sync();
  opened = true;
}

void kc_reception_node_t::after_open(menu_node_t&, widget::menu::menu_t& menu) { menu.font_flag = 1; }

void kc_reception_node_t::build_capture_prompt(widget::menu::menu_t& menu, cursor_memory_t&) {
  const int32_t caption = kind == kPadDevice ? kPadCaptionText : kKeyboardCaptionText;
  menu.add_text_item(
      std::string(
          format_panel_text(get_bt_text(0, caption), "s", get_bt_text(kCommandNameGroup, command).c_str()).c_str()),
      kOptionCaptionColour);
  // With nothing bound the row is grey and its payload is -64 instead of 64. decide finds no case
  // for that value, so choosing the row only buzzes.
  const bool bound = has_binding(*config, kind, command);
  menu.add_row(0, std::string(get_bt_text(0, kClearText).c_str()),
               any::CAny(int64_t{bound ? kReceptionClear : -kReceptionClear}),
               bound ? kOptionRowColour : kOptionGreyColour, 0);
  menu.add_row(0, std::string(get_bt_text(0, kCancelText).c_str()), any::CAny(int64_t{kReceptionCancel}),
               kOptionRowColour, 0);
}

int kc_reception_node_t::filter_input(int input_id, bool, bool by_pointer) {
  // Keys being captured never move the dialog's cursor; the pointer still chooses its rows.
  if (kind != kKeyboardDevice) return 0;
  auto id = static_cast<menu2::Input_ID>(input_id);
  const bool escape_down = held_down(capture_links().read().keys[kCaptureEscape]);
  return filter_captured_input(id, by_pointer, escape_down) ? kNoInput : 0;
}

void kc_reception_node_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  // During keyboard capture a decision without flag is dropped in silence, before its payload is
  // even looked at.
  if (kind == kKeyboardDevice && !flag) return;
  const int32_t value = command_id_of(payload);
  if (value == kReceptionCancel) {
    cancel(state, flag);
    return;
  }
  // unbind runs only for the clear row. If it finds no record for the command, the dialog stays
  // open and buzzes.
  if (value == kReceptionClear && unbind(*config, kind, command)) {
    done(state);
    return;
  }
  play_sound("se003");
}

void kc_reception_node_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  const int32_t value = payload != nullptr ? command_id_of(*payload) : 0;
  if (system == nullptr || !system->balloon_viewer()) return;
  if (value == kReceptionClear) {
    // While this flag is true the cancel row shows no help. It is cleared once the clear row has
    // been described, and from then on both rows show theirs.
    show_cancel_help = false;
    held.push_back(describe_text_id(*system->balloon_viewer(), kReceptionClear));
  } else if (value == kReceptionCancel && !show_cancel_help) {
    held.push_back(describe_text_id(*system->balloon_viewer(), kReceptionCancel));
  }
}

void kc_reception_node_t::input(const inputter::state_t& state) {
  // Only while the dialog's list is in front: a key that answers a notice over it (the refusal
  // of a key) is never captured.
  if (!state.fresh || !menu() || !menu()->grid->IsFront()) return;
  if (kind == kKeyboardDevice) {
    capture_keys(state);
  } else {
    capture_buttons(state);
  }
}

void kc_reception_node_t::capture_keys(const inputter::state_t& state) {
  // One reading serves the whole pass, so all keys are judged on the same frame.
  const capture_tables_t tables = capture_links().read();
  // Escape cancels when it is let go. It is tested before the loop, which skips it, so it can
  // never be bound.
  if (held_down(tables.previous_keys[kCaptureEscape]) && !held_down(tables.keys[kCaptureEscape])) {
    cancel(state, false);
    return;
  }
  // Key 0 is left out because a binding of 0 means no key.
  for (unsigned key = 1; key < 256; ++key) {
    if (key == kCaptureEscape) continue;
    const bool latched_kind = key == kCaptureBack || key == kCaptureSpace;
    if (!counts_now(latched_kind, key_latch[key], held_down(tables.keys[key]), held_down(tables.previous_keys[key])))
      continue;
    switch (bind_captured_key(*config, command, key)) {
      case capture_outcome_t::bound:
        done(state);
        return;
      case capture_outcome_t::refused: {
        const std::string name = data::get_key_display_name(key);
        open_notice(format_panel_text(get_bt_text(0, kRefusedKeyText), "s", name.c_str()).c_str(), nullptr, 0.0);
        play_sound("se003");
        // This leaves only the switch, so other keys that changed in the same frame are still
        // tried.
        break;
      }
      case capture_outcome_t::forbidden:
        play_sound("se003");
        break;
    }
  }
}

void kc_reception_node_t::capture_buttons(const inputter::state_t& state) {
  const capture_tables_t tables = capture_links().read();
  for (int button = 0; button < static_cast<int>(tables.buttons.size()); ++button) {
    const size_t at = static_cast<size_t>(button);
    const bool latched_kind = button == kLatchedButtonA || button == kLatchedButtonB;
    if (!counts_now(latched_kind, button_latch[at], held_down(tables.buttons[at]),
                    held_down(tables.previous_buttons[at])))
      continue;
    // Any other outcome buzzes, and the loop goes on to the next button.
    if (bind_captured_button(*config, command, button) == capture_outcome_t::bound) {
      done(state);
      return;
    }
    play_sound("se003");
  }
}

void kc_reception_node_t::done(const inputter::state_t& state) {
  // The binding is already changed in memory. A failed save changes only the sound, and the dialog
  // closes either way.
  play_sound(save_bindings(*config) ? "se001" : "se003");
  // The list beneath names every command's keys, and a capture may have taken this key from
  // other commands: its rows are built again once the dialog is gone.
  std::shared_ptr<camp::node_t> self = weak_this.lock();
  std::shared_ptr<camp::node_t> list;
  // Walks back from the end of the path, skipping expired entries and this dialog, to the nearest
  // living node beneath.
  for (auto entry = path.rbegin(); entry != path.rend(); ++entry) {
    std::shared_ptr<camp::node_t> node = entry->lock();
    if (node && node.get() != this) {
      list = std::move(node);
      break;
    }
  }
  // Closing may release the last outside owner of this dialog. self keeps it alive, because core
  // is still read afterwards.
  apply_result(result_close, state);
  // Other kinds of node, and a list whose menu is no longer open, are left alone.
  if (auto* targets = dynamic_cast<kc_targets_menu_t*>(list.get()); targets != nullptr && targets->menu())
    targets->refresh();
  // The captured key is taken: it must not also choose a row of the list that comes to the front.
  if (core != nullptr) core->swallow_input();
}

std::shared_ptr<menu_node_t> make_kc_reception_node(menu_node_t& parent, int kind, int command) {
  auto made = pre_shared::make<kc_reception_node_t>(parent.system, parent.path, kind, command);
  made->build();
  // Returning before the registration keeps a dialog without a list from receiving input.
  if (!made->menu()) return nullptr;
  made->inputter::node_t::owner = made;
  // The pointer inserted shares ownership with made but points at its inputter base, the type the
  // input list works with.
  if (made->core != nullptr)
    made->core->inputs->insert(std::shared_ptr<inputter::node_t>(made, static_cast<inputter::node_t*>(made.get())));
  return made;
}

}  // namespace velkor::camp
