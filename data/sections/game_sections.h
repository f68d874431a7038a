#pragma once
// The save sections of the game state that are not variables, rolls or the latest result.
// Sections whose contents later parts of the game data read are carried as saved bytes.
#include <cstdint>
#include <vector>

#include "data/sections/dungeon_state.h"
#include "data/party/imported_valets.h"
#include "data/sections/int_sections.h"
#include "data/items/item_list.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/record_holder.h"
#include "data/sections/reserves.h"
#include "vlib/records/game_records_level.h"

namespace velkor::data {

// "pc": level, best level, experience; {1, 1, 0} for a new game.
struct player_progress_codec {
  static void clear(info::level_record_t& progress) { progress = {}; }
  static void decode(info::level_record_t& progress, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const info::level_record_t& progress);
  static void encode_into(const info::level_record_t& progress, std::vector<std::uint8_t>& out);
};
using player_progress_section_t = lazy_section_t<info::level_record_t, player_progress_codec>;

player_progress_section_t& player_progress_section();
const info::level_record_t& player_progress();
info::level_record_t& player_progress_for_write();

int_set_section_t& entered_players_section();  // "exist"
int_set_section_t& active_valets_section();    // "avalet"
int_set_section_t& kill_section();             // "kill"
int_map_section_t& capture_counts_section();   // "cvalet"
int_map_section_t& valet_youriki_section();    // "vyriki"
int_map_section_t& youriki_ranks_section();    // "ryriki"
int_map_section_t& best_experience_section();  // "bexp"

const std::set<std::int32_t>& entered_players();
const std::set<std::int32_t>& active_valets();
const std::map<std::int32_t, std::int32_t>& valet_youriki();
// The ten shortcut slots, decoded on first access.
const shortcut_slots_t& shortcuts();

item_list_t& bag_section();                       // "items"
item_list_t& storage_section();                   // "strage"
item_list_t& delivery_section();                  // "delivery"
int_set_section_t& cannot_import_items_section();   // "notimport"
record_table_section_t& record_table_section();     // "build"
shortcuts_section_t& shortcuts_section();         // "shortcut"

// The optional records "status" and "dungeon", created on first request or by a load.
record_holder_t<player_status_t>& player_status_holder();
record_holder_t<dungeon_state_t>& dungeon_state_holder();
// The reserves record "dung2".
record_holder_t<reserves_t>& reserves_holder();

// The battle state kept from the last load for the battle's restore; emptied by the reset.
std::vector<std::uint8_t>& restored_battle_bytes();

}  // namespace velkor::data
