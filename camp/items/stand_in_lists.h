#pragma once
// Read-only lists over the bag, storage and delivery box for commands without a list of their
// own; the items are shown, paged, described and organized; choosing one does nothing.
#include <cstdint>
#include <memory>

#include "camp/items/packed_itemlike_plugin.h"

namespace velkor::camp {

class stand_in_list_plugin_t : public packed_itemlike_plugin_t {
 public:
  stand_in_list_plugin_t(system_t* system, data::item_list_t* list, int32_t title_id)
      : itemlike_plugin_t(system), packed_itemlike_plugin_t(system, list), title_id_(title_id) {}

  string_t title() override { return count_title(title_id_); }
  bool has_close_line() override { return true; }
  std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

 private:
  int32_t title_id_;
};

// The stand-in list for a command id of the command menu; null for commands without one.
std::unique_ptr<itemlike_plugin_t> make_stand_in_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
