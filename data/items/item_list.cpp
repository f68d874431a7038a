/*
 * Holds the bag, the storage and the delivery box as lists of records that are decoded from packed
 * bytes only when first needed. Reading goes through records() and changing through modify(),
 * which marks the stored bytes stale so that encoded() builds them again. Adding, erasing and
 * moving come in pairs: a check function answers a code, and the acting function then relies on
 * that check having passed. Stacks are filled from the front of a list before new records are
 * opened. Positions are plain indexes, so erasing a record shifts the ones behind it.
 */
#include "data/items/item_list.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "battle_records/bt_config.h"
#include "data/items/equipment.h"
#include "data/sections/game_variables.h"
#include "data/items/storage_settings.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

// These bits exist only in the saved flags and tell which optional words follow; in memory the
// fields themselves hold the values.
constexpr uint32_t kWearerMark = 0x02;
constexpr uint32_t kLevelMark = 0x04;
constexpr uint32_t kAbilityMark = 0x40;

// Never below 1: with a limit of 0 the filling loop in add_pieces would push empty records without
// getting any closer to its end. Meant for stacks only, since equipment of kind 7 uses the same
// field as a race mask.
int32_t stack_limit_of(const item_t& item) {
  if (item.info == nullptr) return 1;
  return item.info->stack_limit >= 1 ? item.info->stack_limit : 1;
}

}  // namespace

// One record: id, flags, then the equipment words named by the mark bits, or the count and a
// decay that is not exactly 0.
void encode_record(tree_writer_t& list, const item_t& item) {
  tree_array_writer_t record = tree_array_writer_t::open_nested(list);
  record.write_int(item.id);
  if (!item.is_equipment()) {
    record.write_uint(item.flags);
    record.write_int(item.stack_count);
    if (item.decay != 0.0f) record.write_float(item.decay);
    return;
  }
  // The mask 0xb9 drops the three mark bits from the low byte, so stale ones can't announce words
  // that are not written. With wearer 5, level 0 and abilities 3 and 0 the marks become 0x42, and
  // the words after the flags are 5, 3, 0.
  uint32_t flags = (item.flags & ~0xFFu) | (item.flags & 0xb9);
  if (item.wearer != 0) flags |= kWearerMark;
  if (item.level != 0) flags |= kLevelMark;
  if (item.abilities[0] != 0 || item.abilities[1] != 0) flags |= kAbilityMark;
  record.write_uint(flags);
  if (flags & kWearerMark) record.write_int(item.wearer);
  if (flags & kLevelMark) record.write_int(item.level);
  if (flags & kAbilityMark) {
    record.write_int(item.abilities[0]);
    record.write_int(item.abilities[1]);
  }
}

// Reads the words in the order encode_record writes them. A short record is accepted: missing
// elements leave zero or the default. The info pointer is not saved but looked up again from the
// id.
item_t decode_record(const packed_node_t::array_t& elements) {
  item_t item;
  size_t at = 0;
  auto next = [&]() -> const packed_node_t* { return at < elements.size() ? &elements[at++] : nullptr; };
  if (const packed_node_t* element = next()) item.id = element->as_int_or(0);
  if (const packed_node_t* element = next()) item.flags = element->as_uint_or(0);
  item.info = info::find_unitinf(item.id);
  if (item.is_equipment()) {
    // A word is consumed only when its mark is set; otherwise the next field would be read from
    // the wrong element.
    auto read_marked = [&](uint32_t mark) {
      if (!(item.flags & mark)) return 0;
      const packed_node_t* element = next();
      return element != nullptr ? element->as_int_or(0) : 0;
    };
    item.wearer = read_marked(kWearerMark);
    item.level = read_marked(kLevelMark);
    item.abilities[0] = read_marked(kAbilityMark);
    item.abilities[1] = read_marked(kAbilityMark);
    // The marks are removed once used, because encode_record derives them afresh from the fields.
    item.flags &= ~(kWearerMark | kLevelMark | kAbilityMark);
  } else {
    if (const packed_node_t* element = next()) item.stack_count = element->as_int_or(0);
    if (const packed_node_t* element = next()) {
      const packed_result_t<float> decay = element->as_float();
      item.decay = decay.ok ? decay.value : 0.0f;
    }
  }
  return item;
}

namespace {

// A saved stack holds no more than its kind stacks (the moves between the lists count pieces
// one by one), and a decay is a number. True when something had to change.
bool clamp_saved_record(item_t& item) {
  // A record whose id has no unit record keeps its count, as there is no limit to hold it to.
  bool clamped = false;
  if (!item.is_equipment()) {
    if (item.info != nullptr && item.stack_count > stack_limit_of(item)) {
      item.stack_count = stack_limit_of(item);
      clamped = true;
    }
    if (!std::isfinite(item.decay)) {
      item.decay = 0.0f;
      clamped = true;
    }
  }
  return clamped;
}

// Takes one piece off a record: equipment and stacks below 2 go whole, with the wearer rule.
bool take_one_piece(std::vector<item_t>& records, size_t position) {
  item_t& record = records[position];
  if (!record.is_equipment() && record.stack_count >= 2) {
    --record.stack_count;
    return true;
  }
  if (record.is_equipment() && record.wearer != 0 && !record.is_worn_cursed()) unequip(record);
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(position));
  return false;
}

}  // namespace

// Reading the other list may decode it first, hence the cast. Its limit is copied after that call
// because decoding sets it. The packed bytes are not taken over, and the copy counts as decoded so
// that its records are not reset on first use.
item_list_t::item_list_t(const item_list_t& other) : kind_(other.kind_) {
  records_ = const_cast<item_list_t&>(other).records();
  limit_ = other.limit_;
  decoded_ = true;
}

void item_list_t::reset_contents() {
  records_.clear();
  switch (kind_) {
    case kind_t::bag:
      limit_ = get_config_int(0, 15);
      break;
    case kind_t::storage:
      limit_ = get_storage_settings().base;
      break;
    case kind_t::delivery:
      // Cast to unsigned in the room tests, -1 becomes 4294967295, so the delivery box has no
      // practical limit.
      limit_ = -1;
      break;
  }
}

std::vector<item_t>& item_list_t::records() {
  if (!decoded_) {
    // Runs before decoding, so a list without stored bytes starts empty with the limit of its
    // kind.
    reset_contents();
    if (stored_valid_ && !stored_.empty()) {
      const std::uint8_t* position = stored_.data();
      const packed_node_t root = packed_node_t::read(position, stored_.data() + stored_.size(), false);
      decode_stored(root);
    }
    decoded_ = true;
  }
  return records_;
}

std::vector<item_t>& item_list_t::modify() {
  // records() has to run before the bytes are marked stale. The other way round, a list not yet
  // decoded would ignore its stored bytes and come up empty.
  std::vector<item_t>& list = records();
  stored_valid_ = false;
  return list;
}

// Only takes the bytes; the old records stay until the next records() call replaces them, and
// changes not yet encoded are lost.
void item_list_t::set_stored(const std::uint8_t* first, const std::uint8_t* last) {
  stored_.assign(first, last);
  stored_valid_ = true;
  decoded_ = false;
}

const std::vector<std::uint8_t>& item_list_t::encoded() {
  if (!stored_valid_) {
    stored_ = encode();
    stored_valid_ = true;
  }
  return stored_;
}

void item_list_t::clear() {
  reset_contents();
  decoded_ = true;
  stored_valid_ = false;
}

void item_list_t::decode_stored(const packed_node_t& root) {
  bool clamped = false;
  if (const packed_node_t::array_t* elements = root.array()) {
    // A stored array carries its own limit as its first element. If a record stands there instead,
    // the limit stays 0 and further items fit only into existing stacks.
    limit_ = 0;
    for (size_t at = 0; at < elements->size(); ++at) {
      const packed_node_t& element = (*elements)[at];
      if (const packed_node_t::array_t* record = element.array()) {
        records_.push_back(decode_record(*record));
        clamped = clamp_saved_record(records_.back()) || clamped;
      } else if (at == 0) {
        limit_ = static_cast<int32_t>(element.as_uint_or(0));
      }
    }
  }
  if (kind_ == kind_t::delivery) limit_ = -1;
  if (clamped) {
    const char* name = kind_ == kind_t::bag ? "items" : kind_ == kind_t::storage ? "strage" : "delivery";
    LogPrintf("GameData: %s: saved values out of range were brought into range.", name);
  }
}

std::vector<std::uint8_t> item_list_t::encode() const {
  tree_array_writer_t list;
  list.write_uint(static_cast<uint32_t>(limit_));
  for (const item_t& item : records_)
    if (item.id != 0) encode_record(list, item);
  return list.finish();
}

// Answers whether the whole count fits. A free record is enough; otherwise an identified stack may
// be spread over partly filled ones. With a stack limit of 10 and stacks of 8 and 7, a count of 5
// fits as 2 and 3, while 6 leaves one piece over and gets no room.
int item_list_t::check_add(const item_t& item) {
  if (item.id == 0) return item_invalid;
  if (item.info != nullptr) {
    if (item.info->id != item.id) return item_invalid;
    if (item.is_equipment() ? !is_equipment_type(item.info->kind) : !is_ordinary_type(item.info->kind))
      return item_invalid;
  }
  if (!item.is_equipment() && item.stack_count <= 0) return item_invalid;
  std::vector<item_t>& list = records();
  if (static_cast<uint32_t>(list.size()) < static_cast<uint32_t>(limit_)) return item_ok;
  if (item.is_equipment() || !item.is_identified()) return item_no_room;
  const int32_t limit = stack_limit_of(item);
  int32_t need = item.count();
  for (const item_t& record : list) {
    if (!record.can_stack_with(item)) continue;
    const int32_t room = std::min(limit - record.count(), need);
    if (room > 0) {
      need -= room;
      if (need <= 0) return item_ok;
    }
  }
  return item_no_room;
}

// Doesn't test the list's limit, so check_add comes first. Returns the index of the record that
// took the last piece: adding 5 to stacks of 8 and 7 with a stack limit of 10 fills both and
// answers the second one's index.
int32_t item_list_t::add(const item_t& item) {
  item_t copy = item;
  std::vector<item_t>& list = modify();
  if (!copy.is_equipment() && copy.id != 0 && copy.is_identified()) {
    const int32_t limit = stack_limit_of(copy);
    int32_t remaining = copy.stack_count;
    for (size_t at = 0; at < list.size(); ++at) {
      item_t& record = list[at];
      if (!record.can_stack_with(copy)) continue;
      const int32_t room = std::min(limit - record.count(), remaining);
      if (room <= 0) continue;
      record.stack_count += room;
      remaining -= room;
      if (remaining < 1) return static_cast<int32_t>(at);
    }
    copy.stack_count = remaining;
  }
  list.push_back(copy);
  return static_cast<int32_t>(list.size() - 1);
}

// Adds as many pieces as fit and returns that number. With a stack limit of 10, one stack of 8,
// one free record and a count of 15, 2 pieces top up the stack, 10 open a new one and the answer
// is 12.
int32_t item_list_t::add_pieces(const item_t& item, int32_t count) {
  item_t piece = item;
  piece.stack_count = 1;
  if (count <= 0 || piece.is_equipment() || check_add(piece) != item_ok) return 0;
  std::vector<item_t>& list = modify();
  int32_t remaining = count;
  // Each piece goes to the first record with room, as add() places it.
  const bool merges = piece.id != 0 && piece.is_identified();
  const int32_t stack = stack_limit_of(piece);
  if (merges) {
    for (item_t& record : list) {
      if (!record.can_stack_with(piece)) continue;
      const int32_t room = std::min(stack - record.count(), remaining);
      if (room <= 0) continue;
      record.stack_count += room;
      remaining -= room;
      if (remaining == 0) return count;
    }
  }
  // Then new records while the list has room, each filled before the next one starts.
  while (remaining > 0 && static_cast<uint32_t>(list.size()) < static_cast<uint32_t>(limit_)) {
    // Unidentified pieces don't merge, so each takes a record of its own.
    piece.stack_count = merges ? std::min(stack, remaining) : 1;
    list.push_back(piece);
    remaining -= piece.stack_count;
  }
  return count - remaining;
}

int item_list_t::check_erase(int32_t position) {
  if (!valid_position(position)) return item_not_in_list;
  return records()[static_cast<size_t>(position)].is_worn_cursed() ? item_cursed_in_way : item_ok;
}

// Returns true when the record stays with one piece less, false when it left the list. The
// position must have passed check_erase.
bool item_list_t::erase(int32_t position, bool whole) {
  std::vector<item_t>& list = modify();
  item_t& record = list[static_cast<size_t>(position)];
  if (!whole && !record.is_equipment() && record.stack_count > 1) {
    --record.stack_count;
    return true;
  }
  if (record.is_equipment() && record.wearer != 0 && !record.is_worn_cursed()) unequip(record);
  list.erase(list.begin() + position);
  return false;
}

int item_list_t::check_move(item_list_t& target, item_list_t& source, int32_t position) {
  if (&target == &source) return item_same_list;
  // The position is tested here only to guard the access; an invalid one is reported by
  // check_erase below.
  if (source.valid_position(position) && source.records()[static_cast<size_t>(position)].is_equipment()) {
    const int code = check_unequip(source, position);
    if (code != item_ok) return code;
  }
  const int code = source.check_erase(position);
  if (code != item_ok) return code;
  item_t piece = source.records()[static_cast<size_t>(position)];
  // The target is asked about a single piece, so success promises that one piece can move, not the
  // whole stack. A count of 0 or less is kept and makes check_add refuse it.
  if (!piece.is_equipment()) piece.stack_count = std::min(piece.stack_count, 1);
  return target.check_add(piece);
}

std::pair<bool, int32_t> item_list_t::move(item_list_t& target, item_list_t& source, int32_t position,
                                           bool whole) {
  std::vector<item_t>& list = source.modify();
  // Copied before anything is taken, because taking the last piece erases the record. The copy
  // arrives in the target unworn.
  item_t piece = list[static_cast<size_t>(position)];
  if (piece.is_equipment()) {
    if (piece.wearer != 0) {
      piece.wearer = 0;
      invalidate_player_passives();
    }
  } else {
    piece.stack_count = std::min(piece.stack_count, 1);
  }
  bool still_there;
  int32_t placed;
  // The first piece moves unconditionally, which is why check_move must come first. still_there is
  // tested before repeating, since after an erase the position belongs to the next record. Moving
  // a whole stack of 5 into room for 3 leaves 2 behind and answers true.
  do {
    still_there = take_one_piece(list, static_cast<size_t>(position));
    placed = target.add(piece);
  } while (still_there && whole && target.check_add(piece) == item_ok);
  return {still_there, placed};
}

std::pair<bool, int32_t> item_list_t::move_what_fits(item_list_t& target, item_list_t& source, int32_t position) {
  const item_t& record = source.records()[static_cast<size_t>(position)];
  if (record.is_equipment()) return {move(target, source, position, false).first, 1};
  // The pieces are added to the target before the source shrinks by exactly the number accepted,
  // so what doesn't fit stays where it was.
  const int32_t taken = target.add_pieces(record, record.stack_count);
  std::vector<item_t>& list = source.modify();
  if (taken >= list[static_cast<size_t>(position)].stack_count) {
    list.erase(list.begin() + position);
    return {false, taken};
  }
  list[static_cast<size_t>(position)].stack_count -= taken;
  return {true, taken};
}

// moved counts records, not pieces: a stack that moved only in part counts once. The index
// advances only past records that can't move, because an erase brings the next record to the same
// index. True means the source ended up empty.
bool item_list_t::move_all(item_list_t& target, item_list_t& source, int32_t& moved) {
  moved = 0;
  size_t at = 0;
  while (at < source.records().size()) {
    if (check_move(target, source, static_cast<int32_t>(at)) != item_ok) {
      ++at;
      continue;
    }
    const size_t size_before = source.records().size();
    const bool still_there = move(target, source, static_cast<int32_t>(at), true).first;
    if (still_there || source.records().size() < size_before) {
      ++moved;  // the same index again: a record that stayed now fails the check
    } else {
      ++at;
    }
  }
  return source.records().empty();
}

// Rehearses move_all on copies, so both lists keep their contents and the answer accounts for room
// used up along the way.
bool item_list_t::can_move_all(const item_list_t& target, const item_list_t& source, int32_t& moved) {
  item_list_t target_copy(target);
  item_list_t source_copy(source);
  return move_all(target_copy, source_copy, moved);
}

// Moves pieces one at a time from the last matching stack to the first one with room, starting
// over after each. With a stack limit of 10, stacks of 7, 6 and 5 become 10, 6, 2 and then 10 and
// 8.
void item_list_t::merge_stacks() {
  std::vector<item_t>& list = records();
  std::set<int32_t> finished;
  size_t at = 0;
  while (at < list.size()) {
    const item_t& p = list[at];
    const bool qualifies = p.info != nullptr && !p.is_equipment() && p.id != 0 && p.is_identified() &&
                           !p.is_worn_cursed() && p.stack_count < p.info->stack_limit && !finished.count(p.id);
    if (!qualifies) {
      ++at;
      continue;
    }
    bool gave = false;
    for (size_t q = list.size() - 1; q > at; --q) {
      if (!list[q].can_stack_with(list[at]) || list[q].is_worn_cursed()) continue;
      // Called only when a piece really moves, so a list with nothing to merge keeps its stored
      // bytes valid.
      modify();
      ++list[at].stack_count;
      take_one_piece(list, q);
      gave = true;
      break;
    }
    if (gave) {
      at = 0;
    } else {
      // No later record can give to this kind any more; remembering the id saves searching for it
      // again after each restart.
      finished.insert(list[at].id);
      ++at;
    }
  }
}

// Answers npos when nothing identified matches. For equipment an unworn item wins over one worn by
// another race, and that over one worn by race, whatever their scores. Level and race play no part
// for stacks.
int32_t item_list_t::find_best(int32_t id, int32_t level, int32_t race) {
  if (id == 0) return npos;
  std::vector<item_t>& list = records();
  const info::unitinf_t* kind_info = info::find_unitinf(id);
  if (kind_info != nullptr && is_equipment_type(kind_info->kind)) {
    int32_t best[3] = {npos, npos, npos};  // not worn, worn by another race, worn by race
    int32_t best_score[3] = {0, 0, 0};
    for (size_t at = 0; at < list.size(); ++at) {
      const item_t& record = list[at];
      if (record.id != id || !record.is_identified() || record.level != level) continue;
      // Candidates share the same level, so the mark and the positive abilities decide: a mark
      // alone gives level + 1 and loses to two positive abilities with level + 2. On a tie the
      // earlier record stays.
      int32_t score = record.level + (record.has_mark() ? 1 : 0);
      for (int32_t ability : record.abilities) score += ability > 0 ? 1 : 0;
      const int group = record.wearer == 0 ? 0 : record.wearer != race ? 1 : 2;
      if (best[group] == npos || score > best_score[group]) {
        best[group] = static_cast<int32_t>(at);
        best_score[group] = score;
      }
    }
    for (int32_t found : best)
      if (found != npos) return found;
    return npos;
  }
  int32_t found = npos;
  for (size_t at = 0; at < list.size(); ++at) {
    const item_t& record = list[at];
    if (record.id != id || !record.is_identified()) continue;
    // The smallest stack wins, and the first of equal ones.
    if (found == npos || record.stack_count < list[static_cast<size_t>(found)].stack_count)
      found = static_cast<int32_t>(at);
  }
  return found;
}

// Ignores curses, which callers test beforehand. It sees only the item, so for a record in a list
// the caller goes through modify(), or encoded() could return bytes with the old wearer.
void unequip(item_t& item) {
  if (!item.is_equipment() || item.wearer == 0) return;
  item.wearer = 0;
  invalidate_player_passives();
}

item_list_t& bag() {
  static item_list_t list(item_list_t::kind_t::bag);
  return list;
}

item_list_t& storage() {
  static item_list_t list(item_list_t::kind_t::storage);
  return list;
}

item_list_t& delivery_box() {
  static item_list_t list(item_list_t::kind_t::delivery);
  return list;
}

// Any earlier own copy is dropped first, since selected() would prefer it over the new choice. An
// index outside the list leaves nothing selected.
void selected_item_cursor_t::select(item_list_t* new_list, int32_t new_index) {
  own_copy.reset();
  if (new_list != nullptr && new_index >= 0 && static_cast<size_t>(new_index) < new_list->records().size()) {
    list = new_list;
    index = new_index;
  } else {
    list = nullptr;
  }
}

item_t* selected_item_cursor_t::selected() {
  if (own_copy) return own_copy.get();
  if (list == nullptr) return nullptr;
  std::vector<item_t>& records = list->records();
  // Tested again because the list may have shrunk since the selection. The pointer returned leads
  // into the list's vector, so it must not be kept across adding or erasing.
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<size_t>(index)];
}

void selected_item_cursor_t::reset() {
  list = nullptr;
  own_copy.reset();
}

selected_item_cursor_t& selected_item_cursor() {
  static selected_item_cursor_t cursor;
  return cursor;
}

}  // namespace velkor::data
