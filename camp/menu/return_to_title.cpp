#include "camp/menu/return_to_title.h"

#include <memory>
#include <string>

#include "battle/core/lifecycle.h"
#include "battle_records/bt_text.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/menu_node.h"
#include "camp/menu/notice_opener.h"
#include "camp/system/camp_sound.h"
#include "lua/script_host.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "scene/links/scene_links.h"
#include "vlib/files/resource_names.h"

namespace velkor::camp {

namespace {

constexpr int kScriptResourceKind = 6;
// The main window's "return to the title screen" command.
constexpr platform::win::WPARAM kTitleScreenWindowCommand = 41036;

std::weak_ptr<menu_node_t> weak_menu(menu_node_t& menu) {
  return std::dynamic_pointer_cast<menu_node_t>(menu.weak_from_this().lock());
}

void after_yes(const std::weak_ptr<menu_node_t>& weak) {
  battle::save_interrupt_with_floor_label();
  battle::save_pending() = false;
  open_notice(get_bt_text(0, 32).c_str(), [weak] { leave_for_title(weak); }, 0.0);
}

}  // namespace

bool ask_return_to_title(menu_node_t& menu, const inputter::state_t& state) {
  const std::weak_ptr<menu_node_t> weak = weak_menu(menu);
  const std::string text(get_bt_text(0, 30).c_str());
  const std::string title(get_bt_text(0, 31).c_str());
  const bool asked = menu_dialog_links().query(text.c_str(), title.c_str(), [weak](bool yes) {
    if (yes) after_yes(weak);
  });
  if (asked) menu.apply_result(result_none, state);
  play_sound(asked ? "se001" : "se003");
  return asked;
}

void leave_for_title(const std::weak_ptr<menu_node_t>& weak) {
  if (std::shared_ptr<menu_node_t> menu = weak.lock()) menu->close_all();
  const char* resource = GetResourcePathA(kScriptResourceKind, "battle");
  std::string script = resource != nullptr ? resource : "";
  InitScript();
  if (script.empty()) script = scene_links::script().default_step_script().c_str();
  if (!script.empty() && scene_links::script().call_script(script.c_str(), "return_title")) return;
  // Posted, not sent: a send would run the window's handler inside this menu's frame.
  platform::win::PostMessage(scene_links::shell().main_window(), platform::win::WM_COMMAND, kTitleScreenWindowCommand, 0);
}

}  // namespace velkor::camp
