#pragma once
// The key configuration: the device choice, the list of commands with their
// keys (and the row that restores the defaults), over which the capture dialog
// opens.
#include <cstdint>
#include <memory>

#include "camp/callbacks/key_binding_callbacks.h"
#include "camp/menu/menu_node.h"
#include "camp/options/key_binding_edits.h"

namespace velkor::data {
class KEYCFG;
}

namespace velkor::camp {

enum key_config_text_id : int32_t {
  kNoKeyText = 15,
  kKeyConfigClose = 41,
  kKeyConfigCaption = 61,
  kKeyboardText = 62,
  kPadText = 63,
  kRestoreDefaultsText = 65,
  kRestoreQuestionText = 300,
  kRestoredNoticeText = 301,
  kSelectHelpUnboundText = 304,
  kSelectHelpBoundText = 305,
};

inline constexpr int64_t kRestoreDefaultsRow = kKeyBindingExtraRow;

// What every key-configuration node holds: the bindings it edits and the help
// balloon, kept up while any of them is open.
class key_config_base_t : public menu_node_t {
 public:
  key_config_base_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);

  data::KEYCFG* config;
  std::shared_ptr<void> balloon;
  menu_point_t position;
};

class key_config_menu_t : public key_config_base_t, public key_config_menu_steps_t {
 public:
  using key_config_base_t::key_config_base_t;

  void build() override;
  void build_device_rows(widget::menu::menu_t& menu, cursor_memory_t& cursor) override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;
};

class kc_targets_menu_t : public key_config_base_t, public kc_targets_steps_t {
 public:
  kc_targets_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, int kind);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;

  int device_kind() const override { return kind; }
  const data::KEYCFG& binding_set() const override { return *config; }
  bool in_battle() const override;
  // The answer of the restore question.
  void answer_binding(bool yes) override;

  int kind;
};

// Saves the bindings; false (logged) when the file could not be written.
bool save_bindings(const data::KEYCFG& config);

// The device's name, text 62 or 63.
const char* device_text(int kind);

// The help of a command of the list: its title (entry 5 of its group 4 text,
// else its name) over its body; command 1's body says whether command 4 has a
// binding of the device.
std::shared_ptr<void> describe_listed_command(system_t& system, const data::KEYCFG& config, int kind, int command);

// The nodes made and built, or null when their list did not open.
std::shared_ptr<menu_node_t> make_key_config_menu(menu_node_t& parent);
std::shared_ptr<menu_node_t> make_kc_targets_menu(menu_node_t& parent, int kind);

}  // namespace velkor::camp
