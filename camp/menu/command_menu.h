#pragma once
// The camp command menu: the root menu of every command facility, one row per command the
// facility lists. Back (41) closes the camp; load, save and the return to the title screen go
// through the shell's boxes and menus; the item commands open their lists (read-only stand-ins
// until the camp menus exist); a disabled command explains itself; every other command is refused.
#include <memory>

#include "camp/menu/menu_node.h"

namespace velkor::camp {

class command_facilitator_t;

class command_menu_t : public menu_node_t {
 public:
  static constexpr int32_t kLowerMenu = 35;
  static constexpr int32_t kLoad = 38;
  static constexpr int32_t kSave = 39;
  static constexpr int32_t kReturnToTitle = 40;
  static constexpr int32_t kBack = 41;
  static constexpr int32_t kOptions = 67;
  static constexpr int32_t kRecords = 73;

  command_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  // The command's name and help in the balloon, where the facility shows one.
  void describe(const item_t* item, held_list_t& held) override;

 private:
  command_facilitator_t* commands_facility() const;
  // The scenario's camp ends with the result; elsewhere the load or save menu opens.
  void load_or_save(int32_t camp_result, const inputter::state_t& state);

  // Keeps the description balloon up while the menu lives, where the facility shows one.
  std::shared_ptr<void> balloon_;
};

// A root command menu for the system; null when no menu could be built.
std::shared_ptr<command_menu_t> make_command_menu(system_t& system);

}  // namespace velkor::camp
