#pragma once
// The lists the barn's companion commands open. The record book still opens a read-only list of
// the companions: the cursor shows the companion sheet, the skill-slot and youkon panels and the
// figure; choosing a companion does nothing.
#include <cstdint>
#include <memory>

#include "camp/items/itemlike_plugin.h"

namespace velkor::camp {

class valet_list_plugin_t : public itemlike_plugin_t {
 public:
  valet_list_plugin_t(system_t* system, int32_t title_id) : itemlike_plugin_t(system), title_id_(title_id) {}

  string_t title() override;
  bool has_close_line() override { return true; }
  void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;

 private:
  int32_t title_id_;
};

// The companion list for a companion command of the barn; null for other commands.
std::unique_ptr<itemlike_plugin_t> make_valet_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
