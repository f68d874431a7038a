/*
 * Owns the single instances of most save sections and of the optional records, each created by the
 * first call of its accessor. The short accessors at the end give out decoded contents, read-only
 * through get() or writable through modify(). The progress codec converts a level record to a
 * small array and back.
 */
#include "data/sections/game_sections.h"

#include "vlib/tree/packed_writer.h"

namespace velkor::data {

// Only fields with an element are assigned: [5] sets the level to 5 and leaves the other two as
// they were, so the record should hold its start values beforehand.
void player_progress_codec::decode(info::level_record_t& progress, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  const std::size_t count = elements->size();
  if (count > 0) progress.level = (*elements)[0].as_int_or(1);
  if (count > 1) progress.highest = (*elements)[1].as_int_or(1);
  if (count > 2) progress.experience = (*elements)[2].as_int_or(0);
}

std::vector<std::uint8_t> player_progress_codec::encode(const info::level_record_t& progress) {
  std::vector<std::uint8_t> out;
  encode_into(progress, out);
  return out;
}

void player_progress_codec::encode_into(const info::level_record_t& progress, std::vector<std::uint8_t>& out) {
  tree_array_writer_t writer;
  writer.write_int(progress.level);
  writer.write_int(progress.highest);
  writer.write_int(progress.experience);
  // The decoder ignores this fourth element; the first three carry the record.
  writer.write_int(0);
  // Clearing keeps the buffer's storage, and finish_append would otherwise add to the old
  // contents.
  out.clear();
  writer.finish_append(out);
}

// A static inside a function is built on the first call, so static objects of other files can use
// a section without depending on the order of initialisation.
#define MARROWEN_SECTION(TYPE, NAME) \
  TYPE& NAME() {                     \
    static TYPE section;             \
    return section;                  \
  }

MARROWEN_SECTION(player_progress_section_t, player_progress_section)
MARROWEN_SECTION(int_set_section_t, entered_players_section)
MARROWEN_SECTION(int_set_section_t, active_valets_section)
MARROWEN_SECTION(int_set_section_t, kill_section)
MARROWEN_SECTION(int_map_section_t, capture_counts_section)
MARROWEN_SECTION(int_map_section_t, valet_youriki_section)
MARROWEN_SECTION(int_map_section_t, youriki_ranks_section)
MARROWEN_SECTION(int_map_section_t, best_experience_section)
MARROWEN_SECTION(valet_table_section_t, valets_section)
MARROWEN_SECTION(int_set_section_t, cannot_import_items_section)
MARROWEN_SECTION(record_table_section_t, record_table_section)
MARROWEN_SECTION(shortcuts_section_t, shortcuts_section)
MARROWEN_SECTION(record_holder_t<player_status_t>, player_status_holder)
MARROWEN_SECTION(record_holder_t<dungeon_state_t>, dungeon_state_holder)
MARROWEN_SECTION(record_holder_t<reserves_t>, reserves_holder)
MARROWEN_SECTION(std::vector<std::uint8_t>, restored_battle_bytes)

#undef MARROWEN_SECTION

item_list_t& bag_section() { return bag(); }
// As with the bag, no second list is made here: the section name leads to the list that storage()
// gives out.
item_list_t& storage_section() { return storage(); }
item_list_t& delivery_section() { return delivery_box(); }

const info::level_record_t& player_progress() { return player_progress_section().get(); }
info::level_record_t& player_progress_for_write() { return player_progress_section().modify(); }

const std::set<std::int32_t>& entered_players() { return entered_players_section().get(); }
const std::set<std::int32_t>& active_valets() { return active_valets_section().get(); }
const std::map<std::int32_t, std::int32_t>& valet_youriki() { return valet_youriki_section().get(); }
const shortcut_slots_t& shortcuts() { return shortcuts_section().get(); }

}  // namespace velkor::data
