/*
 * Turns the whole game state into one packed object and back. Most members are byte ranges that
 * belong to single sections, and one table of section references drives both directions for them,
 * while the game mode, the optional records and the running battle have their own steps. A load
 * resets everything first and then hands out the ranges; a save collects the bytes again and
 * appends the finished object to the caller's buffer. Clearing the sections ends with writing
 * three starting variables, so the sections are empty except for those.
 */
#include "data/sections/game_data_block.h"

#include <utility>

#include "battle_records/battle_presence.h"
#include "battle_records/bt_config.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/save_keys.h"
#include "data/sections/streak_rolls.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

using byte_range_t = std::pair<const std::uint8_t*, const std::uint8_t*>;

// A section's four operations seen through one shape, so the block can walk them in order.
struct section_ref_t {
  // Only the address is kept, so the key must be an object that outlives the table, not a
  // temporary.
  const string_t* key;
  void (*set_stored)(const std::uint8_t* first, const std::uint8_t* last);
  const std::vector<std::uint8_t>& (*encoded)();
};

// The accessor is a template argument, so the two lambdas capture nothing and convert to plain
// function pointers. It runs when an operation is called, not while the table is built, so
// building the table creates no section.
template <auto& Section>
section_ref_t section_ref(const string_t& key) {
  return {&key, [](const std::uint8_t* first, const std::uint8_t* last) { Section().set_stored(first, last); },
          []() -> const std::vector<std::uint8_t>& { return Section().encoded(); }};
}

// The binary sections in the block's member order.
const section_ref_t kBinarySections[] = {
    section_ref<ivalue_section>(save_key::ivalue),
    section_ref<fvalue_section>(save_key::fvalue),
    section_ref<svalue_section>(save_key::svalue),
    section_ref<player_progress_section>(save_key::pc),
    section_ref<entered_players_section>(save_key::exist),
    section_ref<valets_section>(save_key::dvalet),
    section_ref<active_valets_section>(save_key::avalet),
    section_ref<capture_counts_section>(save_key::cvalet),
    section_ref<valet_youriki_section>(save_key::vyriki),
    section_ref<youriki_ranks_section>(save_key::ryriki),
    section_ref<streak_rolls_section>(save_key::rdrp),
    section_ref<bag_section>(save_key::items),
    section_ref<storage_section>(save_key::strage),
    section_ref<delivery_section>(save_key::delivery),
    section_ref<cannot_import_items_section>(save_key::notimport),
    section_ref<record_table_section>(save_key::build),
    section_ref<shortcuts_section>(save_key::shortcut),
    section_ref<kill_section>(save_key::kill),
    section_ref<best_experience_section>(save_key::bexp),
};

// Reads the array by position: flag, value, level, mode, flag. Elements that are absent or
// unreadable count as 0 or false, and without the member the mode stays as the reset left it.
void decode_game_mode(const packed_node_t& root) {
  const packed_node_t* member = root.find_array_member(save_key::inf);
  if (member == nullptr) return;
  const packed_node_t::array_t& elements = *member->array();
  const std::size_t count = elements.size();
  const bool first_flag = count > 0 && elements[0].as_bool_or(false);
  const std::int32_t value = count > 1 ? elements[1].as_int_or(0) : 0;
  // The first flag stands in for a level that is absent or not an integer: [true, 7] gives value 7
  // and level 1, while [true, 7, 3] gives level 3.
  std::int32_t level = first_flag ? 1 : 0;
  if (count > 2) {
    const packed_result_t<std::int32_t> read = elements[2].as_int();
    if (read.ok) level = read.value;
  }
  const std::int32_t mode = count > 3 ? elements[3].as_int_or(0) : 0;
  const bool second_flag = count > 4 && elements[4].as_bool_or(false);
  // The argument order differs from the array order: mode comes first here but fourth in the
  // array, and value and level change places.
  battle::set_game_mode_state(mode, level, value, second_flag);
}

void encode_game_mode(tree_object_writer_t& root) {
  const battle::game_mode_state_t& state = battle::game_mode_state();
  root.put_string(save_key::inf);
  tree_array_writer_t inf = tree_array_writer_t::open_nested(root);
  // Derived from the rank, which is written in full as the third element: rank 3 gives true and 3,
  // rank 0 gives false and 0. The element order must match the positions that decode_game_mode
  // reads.
  inf.write_bool(state.maze_rank > 0);
  inf.write_int(state.maze_value);
  inf.write_int(state.maze_rank);
  inf.write_int(state.mode);
  inf.write_bool(state.floor_flag);
}

// The key goes in before its value. An empty section still gets its member, with zero bytes.
void put_binary_member(tree_object_writer_t& root, const string_t& key, const std::vector<std::uint8_t>& bytes) {
  root.put_string(key);
  root.put_binary(bytes.data(), bytes.data() + bytes.size());
}

// Two null pointers compare equal, so they count as empty too.
bool is_empty(const byte_range_t& range) { return range.first == range.second; }

}  // namespace
}  // namespace velkor::data

using namespace velkor;
using namespace velkor::data;

bool DecodeGameDataBlock(const std::uint8_t*& cursor, const std::uint8_t* end) {
  // The steps below create a record or keep battle bytes only when the block has them. Without the
  // reset, a dungeon from the game before would survive loading a save that has none.
  ResetGameData();
  const packed_node_t root = packed_node_t::read(cursor, end, false);
  if (!root.is_object()) return false;

  decode_game_mode(root);
  for (const section_ref_t& section : kBinarySections) {
    // A section gets its range even when it is empty, unlike the optional records further down,
    // which exist only when there are bytes for them.
    const byte_range_t payload = root.find_binary_member(*section.key);
    section.set_stored(payload.first, payload.second);
  }

  const byte_range_t status = root.find_binary_member(save_key::status);
  if (!is_empty(status)) {
    auto record = std::make_unique<player_status_t>();
    record->set_stored(status.first, status.second);
    player_status_holder().set(std::move(record));
  }
  const byte_range_t dungeon = root.find_binary_member(save_key::dungeon);
  if (!is_empty(dungeon)) {
    auto record = std::make_unique<dungeon_state_t>();
    record->set_stored(dungeon.first, dungeon.second);
    dungeon_state_holder().set(std::move(record));
  }

  // The reserves are stored as an array, not as bytes, so they are decoded at once instead of on
  // first access.
  if (const packed_node_t* reserves = root.find_array_member(save_key::dung2)) {
    std::unique_ptr<reserves_t> record = make_reserves();
    record->decode(*reserves);
    reserves_holder().set(std::move(record));
  }

  const byte_range_t result = root.find_binary_member(save_key::result);
  latest_result_section().set_stored(result.first, result.second);

  const byte_range_t battle_state = root.find_binary_member(save_key::battle);
  // The bytes are copied, so the battle's restore does not depend on the caller's input buffer.
  if (!is_empty(battle_state)) restored_battle_bytes().assign(battle_state.first, battle_state.second);
  return true;
}

bool EncodeGameDataBlock(std::vector<std::uint8_t>& out) {
  tree_object_writer_t root;
  encode_game_mode(root);
  for (const section_ref_t& section : kBinarySections) put_binary_member(root, *section.key, section.encoded());
  // The holder's find() decides whether the member exists at all. A record that was never created
  // is left out, and the next load then leaves its holder as the reset made it.
  if (player_status_t* status = player_status_holder().find())
    put_binary_member(root, save_key::status, status->encoded());
  if (dungeon_state_t* dungeon = dungeon_state_holder().find())
    put_binary_member(root, save_key::dungeon, dungeon->encoded());
  if (const reserves_t* reserves = reserves_holder().find()) {
    root.put_string(save_key::dung2);
    reserves->write(root);
  }
  put_binary_member(root, save_key::result, latest_result_section().encoded());
  if (battle::is_battle_running()) {
    // A fight saves after every command: the battle's bytes keep their storage.
    thread_local std::vector<std::uint8_t> battle_bytes;
    // The battle is written to a document of its own and embedded as bytes, so nothing of it
    // reaches the root when write_battle_state returns false.
    tree_object_writer_t document;
    if (battle::write_battle_state(document)) {
      // finish_append adds to the end, so the bytes of the previous save have to go first.
      battle_bytes.clear();
      document.finish_append(battle_bytes);
      put_binary_member(root, save_key::battle, battle_bytes);
    }
  }
  root.finish_append(out);
  return true;
}

void ClearGameDataSections() {
  ivalue_section().clear();
  fvalue_section().clear();
  svalue_section().clear();
  bag_section().clear();
  storage_section().clear();
  delivery_section().clear();
  cannot_import_items_section().clear();
  record_table_section().clear();
  shortcuts_section().clear();
  best_experience_section().clear();
  kill_section().clear();
  valets_section().clear();
  active_valets_section().clear();
  capture_counts_section().clear();
  valet_youriki_section().clear();
  youriki_ranks_section().clear();
  entered_players_section().clear();
  player_progress_section().clear();
  streak_rolls_section().clear();
  selected_item_cursor().reset();
  // Must follow the clearing of the integer store, which would wipe it. On the empty store this
  // first write makes 14 entries, 0 to 12 being zero, and variable 5 is then set in place.
  set_ivalue(13, 1);
  set_ivalue(5, 2);
  set_ivalue(14, get_config_int(2, 1));
}
