#pragma once
// The three item lists (bag, storage, delivery box): save sections of item records with a
// capacity, and the checks and operations that every user of the lists goes through. The
// checks report codes; the mutating operations trust their caller's check.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "data/items/item_record.h"
#include "vlib/tree/packed_value.h"

namespace velkor {
class tree_writer_t;
}

namespace velkor::data {

// Result codes of the list checks.
enum item_check_t : int {
  item_ok = 0,
  item_invalid = 1,
  item_not_in_list = 4,
  item_no_room = 5,
  item_same_list = 6,
  item_not_wearable = 7,
  item_no_race = 8,
  item_cursed_in_way = 9,
};

class item_list_t {
 public:
  enum class kind_t { bag, storage, delivery };
  static constexpr int32_t npos = -1;

  explicit item_list_t(kind_t kind) : kind_(kind) {}
  // A plain copy of records and limit, without the section state, for trial runs.
  item_list_t(const item_list_t& other);
  item_list_t& operator=(const item_list_t&) = delete;

  std::vector<item_t>& records();
  const std::vector<item_t>& records() const { return const_cast<item_list_t*>(this)->records(); }
  std::vector<item_t>& modify();
  int32_t limit() { records(); return limit_; }
  void set_limit(int32_t limit) { modify(); limit_ = limit; }
  kind_t kind() const { return kind_; }

  // Section interface of the game-data block.
  void set_stored(const std::uint8_t* first, const std::uint8_t* last);
  const std::vector<std::uint8_t>& encoded();
  void clear();
  bool decoded() const { return decoded_; }
  bool stored_valid() const { return stored_valid_; }
  void decode_stored(const packed_node_t& root);
  std::vector<std::uint8_t> encode() const;

  int check_add(const item_t& item);
  // Adds up to `count` pieces of a non-equipment item as that many checked one-piece adds would;
  // the number taken.
  int32_t add_pieces(const item_t& item, int32_t count);
  // The position of the record that holds the last piece added.
  int32_t add(const item_t& item);
  int check_erase(int32_t position);
  // True when the record still exists (one piece was taken from a stack).
  bool erase(int32_t position, bool whole);
  static int check_move(item_list_t& target, item_list_t& source, int32_t position);
  // (still-there flag, position in the target).
  static std::pair<bool, int32_t> move(item_list_t& target, item_list_t& source, int32_t position, bool whole);
  // Moves as many pieces of the record as the target takes, with the result of moving them one
  // at a time while the target's check allows, in one pass over the target. As move(), it
  // trusts the caller's check of the first piece. (still-there flag, pieces moved).
  static std::pair<bool, int32_t> move_what_fits(item_list_t& target, item_list_t& source, int32_t position);
  static bool move_all(item_list_t& target, item_list_t& source, int32_t& moved);
  static bool can_move_all(const item_list_t& target, const item_list_t& source, int32_t& moved);
  void merge_stacks();
  int32_t find_best(int32_t id, int32_t level, int32_t race);
  bool valid_position(int32_t position) { return position >= 0 && static_cast<size_t>(position) < records().size(); }

 private:
  void reset_contents();

  kind_t kind_;
  std::vector<item_t> records_;
  int32_t limit_ = 0;
  bool decoded_ = false;
  std::vector<std::uint8_t> stored_;
  bool stored_valid_ = false;
};

// The record form of one item, shared by the item lists and the battle's carried items: an
// array of id, flags, then the equipment words the flags mark, or count and decay.
void encode_record(tree_writer_t& list, const item_t& item);
item_t decode_record(const packed_node_t::array_t& elements);

// Takes the wearer off; the player's passives follow. Nothing for a record without wearer.
void unequip(item_t& item);

item_list_t& bag();
item_list_t& storage();
item_list_t& delivery_box();

// The selected item of the menus and scripts.
struct selected_item_cursor_t {
  item_list_t* list = nullptr;
  int32_t index = 0;
  std::unique_ptr<item_t> own_copy;

  void select(item_list_t* list, int32_t index);
  item_t* selected();
  void reset();
};

selected_item_cursor_t& selected_item_cursor();

}  // namespace velkor::data
