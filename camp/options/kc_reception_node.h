#pragma once
// The capture dialog of the key configuration: waits for the key or pad button
// to bind to one command, and offers to clear the command's binding or to
// cancel.
#include <array>
#include <cstdint>
#include <memory>

#include "camp/options/key_config_menus.h"
#include "scene/node/inputter.h"

namespace velkor::camp {

enum reception_row_id : int32_t {
  kReceptionCancel = 41,
  kReceptionClear = 64,
  kKeyboardCaptionText = 296,
  kPadCaptionText = 297,
  kRefusedKeyText = 298,
  kCancelText = 302,
  kClearText = 303,
};

class kc_reception_node_t : public key_config_base_t, public kc_reception_steps_t, public inputter::node_t {
 public:
  static constexpr int32_t kInputPriority = static_cast<int32_t>(0x80000004u);

  kc_reception_node_t(std::weak_ptr<camp::node_t> self, system_t* system, const path_t& parent_path, int kind,
                      int command);

  void build() override;
  void build_capture_prompt(widget::menu::menu_t& menu, cursor_memory_t& cursor) override;
  int filter_input(int input_id, bool is_repeat, bool by_pointer) override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;
  // The dialog's fonts read transform tags, as the command list's do: the caption names the
  // command as that list shows it.
  void after_open(menu_node_t& node, widget::menu::menu_t& menu) override;
  // The capture, every frame while the input is unconsumed and the dialog is
  // up.
  void input(const inputter::state_t& state) override;

  int kind;
  int command;
  std::shared_ptr<void> help;
  bool show_cancel_help = true;
  bool opened = false;
  // Keys and buttons held when the dialog opened (the one that chose the row
  // among them) count only after they were let go.
  std::array<bool, 256> key_latch;
  std::array<bool, 32> button_latch;

 private:
  void capture_keys(const inputter::state_t& state);
  void capture_buttons(const inputter::state_t& state);
  // Saves, plays the decision's sound and closes the dialog.
  void done(const inputter::state_t& state);
};

// The dialog made, registered for input and built; null when its list did not
// open.
std::shared_ptr<menu_node_t> make_kc_reception_node(menu_node_t& parent, int kind, int command);

}  // namespace velkor::camp
