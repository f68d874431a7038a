/*
 * Gives list plugins their default battle check and command answer, and turns a row object into a
 * menu line.
 */
#include "camp/items/itemlike_plugin.h"

#include <string>

#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "widget/list_menu.h"

namespace velkor::camp {
bool itemlike_plugin_t::in_battle() { return system != nullptr && system->io() != nullptr && system->io()->in_battle(); }

int32_t itemlike_plugin_t::on_decide(velkor::text_id, bool enabled, const inputter::state_t&, itemlike_menu_t&,
                                     held_handles_t&) {
  // An enabled command is left unanswered for a derived plugin to handle.
  if (enabled) return kNoAnswer;
  play_sound("se003");
  return 0;
}

void add_item_row(widget::menu::menu_t& list, std::unique_ptr<itemlike_data_t> row) {
  const string_t label = row->label();
  const string_t side = row->count_text();
  const bool enabled = row->is_enabled();
  const int flags = row->is_heading() ? kHeadingItemFlags : 0;
  const uint32_t colour = row->text_colour(enabled);
  // The move empties row, so its texts, flags and colour are read beforehand. The payload then
  // shares ownership of it.
  std::shared_ptr<const itemlike_data_t> shared(std::move(row));
  list.add_text_row(std::string(label.c_str()), std::string(side.c_str()),
                    any::CAny::box(row_payload_t{std::move(shared), enabled}), colour, flags, flags);
}

}  // namespace velkor::camp
